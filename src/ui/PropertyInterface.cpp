/*
 * Keeps the row tree that every property panel uses. The rows are built on first use by
 * InitializeIfNecessary, which empties them and lets the subclass's AddPropertyNames fill them
 * again; the accessors by index and by count call it first. There are two lookups. FindTopLevel
 * scans only the top level, from the end, so a later duplicate wins. GetPropertyByIdent searches
 * the whole tree. Add refuses an ident already used anywhere, which keeps idents unique across all
 * levels.
 */
#include "ui/PropertyInterface.h"

namespace {

const std::string kEmpty;

const InterfaceProperty* FindIn(const std::vector<PropertyInterface::Row>& rows, const std::string& ident) {
    for (const auto& row : rows) {
        if (row->ident == ident)
            return row.get();
        if (const InterfaceProperty* found = FindIn(row->children, ident))
            return found;
    }
    return nullptr;
}

} // namespace

int PropertyInterface::FindTopLevel(const std::string& ident) const {
    const InterfaceProperty probe("", ident);
    for (int i = static_cast<int>(m_Properties.size()) - 1; i >= 0; --i)
        if (*m_Properties[i] == probe)
            return i;
    return -1;
}

const std::string& PropertyInterface::GetProperty(const std::string& ident) const {
    // FindTopLevel does not build the rows, so before the first build this returns the empty
    // string even for an ident the subclass would add.
    const int index = FindTopLevel(ident);
    return index < 0 ? kEmpty : GetProperty(index);
}

void PropertyInterface::SetProperty(const std::string&, const std::string&) {}

std::string PropertyInterface::GetName(int index) {
    InitializeIfNecessary();
    // at() throws std::out_of_range for a bad index, and for any index when the build failed and
    // left no rows.
    return m_Properties.at(static_cast<std::size_t>(index))->ident;
}

std::string PropertyInterface::GetLabel(const std::string& ident) {
    // FindTopLevel runs before GetLabel(int) could build the rows, so an unbuilt interface gives
    // an empty label here.
    const int index = FindTopLevel(ident);
    return index < 0 ? std::string() : GetLabel(index);
}

std::string PropertyInterface::GetLabel(int index) {
    InitializeIfNecessary();
    return m_Properties.at(static_cast<std::size_t>(index))->label;
}

bool PropertyInterface::InitializeIfNecessary() {
    if (m_Initialized)
        return false;
    // A failed build leaves m_Initialized false, so the next access tries again. The return value
    // only says that a build was attempted.
    m_Initialized = GetPropertyNames();
    return true;
}

const std::vector<PropertyInterface::Row>& PropertyInterface::GetProperties() {
    InitializeIfNecessary();
    return m_Properties;
}

int PropertyInterface::Size() {
    InitializeIfNecessary();
    // After a failed build, any rows that AddPropertyNames added before failing are not counted.
    return m_Initialized ? static_cast<int>(m_Properties.size()) : 0;
}

bool PropertyInterface::GetPropertyNames() {
    m_Properties.clear();
    return AddPropertyNames();
}

PropertyInterface::Row PropertyInterface::Create(const std::string& type, const std::string& ident,
                                                 const std::string& label, bool readOnly) {
    // The row is not attached yet, so this search covers every row already in the tree, at all
    // depths.
    if (GetPropertyByIdent(ident))
        return Row();
    Row row(new InterfaceProperty(type, ident));
    row->label = label;
    row->readOnly = readOnly;
    return row;
}

InterfaceProperty* PropertyInterface::Add(InterfaceProperty* parent, const std::string& type, const std::string& ident,
                                          const std::string& label, bool readOnly) {
    Row row = Create(type, ident, label, readOnly);
    if (!row)
        return nullptr;
    (parent ? parent->children : m_Properties).push_back(row);
    return row.get();
}

InterfaceProperty* PropertyInterface::GetPropertyByIdent(const std::string& ident) {
    return const_cast<InterfaceProperty*>(FindIn(m_Properties, ident));
}

const InterfaceProperty* PropertyInterface::GetPropertyByIdent(const std::string& ident) const {
    return FindIn(m_Properties, ident);
}
