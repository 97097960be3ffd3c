#pragma once

#include <optional>
#include <string>

// Text splitting and number extraction for the reflection layer, which passes every property
// value and every published signature around as text.
namespace velk::base {

// Splits text at the first delimiter. Empty text gives two empty parts and false; text without
// the delimiter gives before = text, after = "" and true; otherwise before is the text up to the
// first delimiter, after the rest behind it, and the result is true. An empty delimiter string
// never matches.
bool GetDelimited(const std::string& text, std::string& before, std::string& after, char delimiter);
bool GetDelimited(const std::string& text, std::string& before, std::string& after, const std::string& delimiter);

// Returns the part of text before the first delimiter and leaves text holding the part after it;
// text becomes empty when there is no delimiter. An empty delimiter string never matches.
std::string ExtractDelimited(std::string& text, char delimiter);
std::string ExtractDelimited(std::string& text, const std::string& delimiter);

// As above, but with keepDelimiter the delimiter stays at the front of text, for parsers that
// must see which delimiter ended a part. The returned part never includes the delimiter.
std::string ExtractDelimited(std::string& text, const std::string& delimiter, bool keepDelimiter);

// The file-name part of a path: the text after the last "/" or "\\" (paths from older files use
// the latter), the whole path when it has neither.
std::string FileNameOf(const std::string& path);

// The extension of the file name at the end of a path: from its last "." on ("sky.TGA" → ".TGA"),
// "" when the name has none ("a.b/sky" → ""); "/" and "\\" both end a folder.
std::string FileNameExtension(const std::string& path);
// The same in lower case, to compare with the extensions a reader knows.
std::string LowerCaseExtension(const std::string& path);
// The path with its file name's extension replaced by `extension` ("sky.tga" and "_sun.json" give
// "sky_sun.json"), or with `extension` added when it has none.
std::string ReplaceExtension(const std::string& path, const std::string& extension);

// ASCII letters in lower case, the rest as it is.
std::string LowerCase(std::string text);
bool EndsWith(const std::string& text, const std::string& suffix);
// The last line of text that holds more than blanks, without its line end ("" when there is none):
// the reason a program wrote last on its error output.
std::string LastNonEmptyLine(const std::string& text);

// The first white-space-separated word of text ("" when there is none).
std::string NextName(const std::string& text);

// Returns the first word and removes it from text together with the white space around it.
std::string ExtractNextName(std::string& text);

// Number extraction: skip to the first digit, '.', '-' or 'e', take the longest run of those
// characters and convert it (strtol base 10, strtod). No run, or a run that does not convert,
// gives 0. Integers outside the int range saturate, as with a 32-bit long.
int NextInt(const std::string& text);
float NextFloat(const std::string& text);

// Strict number reading, for text that must be one number and nothing else: the value when the
// whole text is a number of the type (no white space or other text around it; integers within
// the type's range, an unsigned one without a sign; floats finite, in any form strtof reads, such
// as "1e+06" or "-.5"), else nothing.
std::optional<int> WholeInt(const std::string& text);
std::optional<unsigned> WholeUnsigned(const std::string& text);
std::optional<float> WholeFloat(const std::string& text);

// True when text contains "true", else false when it contains "false", else NextInt(text) != 0.
bool NextBool(const std::string& text);

// Values as the reflection layer writes them: "%d" and "%g".
std::string stringof(int value);
std::string stringof(float value);

} // namespace velk::base
