#!/usr/bin/env bash
# The help book data/help/Nephora as wxHtmlHelpController reads it: the project file's options
# name files that exist; every page is listed under [FILES] and reachable from the contents (the
# help window's full-text search only walks the contents); every contents and index entry and
# every link of every page leads to an existing page and anchor; links stay inside the book; and
# the pages are plain HTML that wxHtmlWindow shows: ASCII text, a title, balanced tags, no
# scripts or style sheets. The pages that the Help menu's "Support..." and "Update..." open exist.
# Usage: bash help_book.sh [HELP_DIR]   (default: data/help of this repository)
set -euo pipefail
help_dir=${1:-"$(dirname "$0")/../../data/help"}
exec python3 - "$help_dir" <<'PY'
import os, re, sys
from html.parser import HTMLParser

folder = sys.argv[1]
errors = []

def fail(message):
    errors.append(message)

def read(name):
    with open(os.path.join(folder, name), "rb") as f:
        data = f.read()
    try:
        return data.decode("ascii")
    except UnicodeDecodeError as e:
        fail(f"{name}: not ASCII at byte {e.start} (write entities such as &ndash; instead)")
        return data.decode("utf-8", "replace")

# The project file: [OPTIONS] key=value lines, then [FILES], one file a line.
options, files, section = {}, [], None
for line in read("Nephora.hhp").splitlines():
    line = line.strip()
    if not line or line.startswith(";"):
        continue
    if line.startswith("["):
        section = line
    elif section == "[OPTIONS]" and "=" in line:
        key, value = line.split("=", 1)
        options[key.strip().lower()] = value.strip()
    elif section == "[FILES]":
        files.append(line)
for key in ("contents file", "index file", "title", "default topic"):
    if not options.get(key):
        fail(f"Nephora.hhp: [OPTIONS] lacks '{key}='")
for key in ("contents file", "index file", "default topic"):
    if options.get(key) and not os.path.isfile(os.path.join(folder, options[key])):
        fail(f"Nephora.hhp: {key} {options[key]} does not exist")
for name in files:
    if not os.path.isfile(os.path.join(folder, name)):
        fail(f"Nephora.hhp: [FILES] lists {name}, which does not exist")
pages = sorted(n for n in os.listdir(folder) if n.endswith(".html"))
for name in pages:
    if name not in files:
        fail(f"{name} is not listed under [FILES] of Nephora.hhp")
for name in ("index.html", "support.html", "update.html"):
    if name not in pages:
        fail(f"{name} is missing")

# Parse every page: anchors, links, title, tag balance.
VOID = {"br", "hr", "img", "meta", "link", "param", "input", "col", "area", "base"}
FORBIDDEN = {"script", "style", "link", "iframe", "object", "embed", "form"}

class Page(HTMLParser):
    def __init__(self, name):
        super().__init__(convert_charrefs=False)
        self.name, self.anchors, self.links, self.stack = name, set(), [], []
        self.title, self.in_title = "", False
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in FORBIDDEN:
            fail(f"{self.name}: <{tag}> is not for wxHtmlWindow")
        if "style" in attrs or "class" in attrs or any(k.startswith("on") for k in attrs):
            fail(f"{self.name}: <{tag}> carries style, class or script attributes")
        if tag == "a":
            if "name" in attrs:
                self.anchors.add(attrs["name"])
            if "href" in attrs:
                self.links.append(attrs["href"])
        if tag == "title":
            self.in_title = True
        if tag not in VOID:
            self.stack.append((tag, self.getpos()[0]))
    def handle_endtag(self, tag):
        if tag == "title":
            self.in_title = False
        if not self.stack or self.stack[-1][0] != tag:
            open_tag = self.stack[-1] if self.stack else ("nothing", 0)
            fail(f"{self.name}:{self.getpos()[0]}: </{tag}> closes <{open_tag[0]}> of line {open_tag[1]}")
            return
        self.stack.pop()
    def handle_data(self, data):
        if self.in_title:
            self.title += data

parsed = {}
for name in pages:
    page = Page(name)
    page.feed(read(name))
    page.close()
    for tag, line in page.stack:
        fail(f"{name}:{line}: <{tag}> is never closed")
    if not page.title.strip():
        fail(f"{name}: no <title>")
    parsed[name] = page

def check_target(origin, target):
    if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
        fail(f"{origin}: link {target} leaves the book")
        return
    path, _, anchor = target.partition("#")
    path = path or origin.split(" ")[0]
    if path not in parsed:
        fail(f"{origin}: link {target} leads to no page of the book")
    elif anchor and anchor not in parsed[path].anchors:
        fail(f"{origin}: link {target} leads to no anchor of {path}")

for name, page in parsed.items():
    for target in page.links:
        check_target(name, target)

# Contents and index: sitemap entries <param name="Local" value="...">.
def sitemap(name):
    text = read(name)
    if text.count("<OBJECT") != text.count("</OBJECT>"):
        fail(f"{name}: unbalanced <OBJECT> elements")
    entries = re.findall(r'<param name="Name" value="([^"]*)">\s*<param name="Local" value="([^"]*)">', text)
    if not entries:
        fail(f"{name}: no entries")
    for title, local in entries:
        check_target(f"{name} ({title})", local)
    return entries

contents = sitemap(options.get("contents file", "Nephora.hhc"))
sitemap(options.get("index file", "Nephora.hhk"))
in_contents = {local.partition("#")[0] for _, local in contents}
for name in pages:
    if name not in in_contents:
        fail(f"{name} is not in the contents, so the help window's search never finds it")

for message in errors:
    print("FAIL:", message, file=sys.stderr)
if errors:
    sys.exit(1)
print(f"help book: {len(pages)} pages, {len(contents)} contents entries, all links resolve")
PY
