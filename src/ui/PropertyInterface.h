#pragma once

#include "ui/InterfaceProperty.h"
#include "ui/PropertyInterfaceClient.h"
#include "ui/ShareEditor.h"

#include <string>
#include <vector>

// The model of a property panel: a lazily built tree of rows, each with a unique ident, and the
// reading and writing of row values as text. Subclasses fill the rows (AddPropertyNames) and
// supply the values; this class keeps the rows and gives the default, inactive event handlers.
class PropertyInterface {
public:
    using Row = velk::base::RefPtr<InterfaceProperty>;

    explicit PropertyInterface(PropertyInterfaceClient* client = nullptr) : m_Client(client) {}
    virtual ~PropertyInterface() = default;

    // Empties the rows.
    virtual void Clear() { m_Properties.clear(); }
    virtual const std::string& GetProperty(int index) const = 0;
    // The value of the last top-level row matching the ident; empty without a match.
    virtual const std::string& GetProperty(const std::string& ident) const;
    virtual void SetProperty(const std::string& ident, const std::string& value);
    virtual void SetProperty(InterfaceProperty* row, const std::string& value) { SetProperty(row->ident, value); }
    virtual bool HandleKeypress(unsigned short /*key*/, bool /*shift*/, bool /*control*/, bool /*alt*/) {
        return false;
    }
    virtual bool OnMouseUp(const std::string& /*ident*/, int) { return false; }
    virtual bool OnMouseDoubleClick(const std::string& /*ident*/, int) { return false; }
    // The ident of a top-level row; index must be below Size().
    virtual std::string GetName(int index);
    virtual std::string GetLabel(const std::string& ident);
    virtual std::string GetLabel(int index);
    virtual std::string GetChoice(const std::string& /*ident*/, int) { return {}; }
    virtual bool IsInitialized() const { return m_Initialized; }
    // Builds the rows if they are not built; true when it did.
    virtual bool InitializeIfNecessary();
    // The next access rebuilds the rows.
    virtual void UnInitialize() { m_Initialized = false; }

    void SetEditor(velk::share::ShareEditor* editor) { m_Editor = editor; }
    velk::share::ShareEditor* GetEditor() const { return m_Editor; }
    // The view told when the rows change (may be null).
    void SetClient(PropertyInterfaceClient* client) { m_Client = client; }
    PropertyInterfaceClient* GetClient() const { return m_Client; }
    const std::vector<Row>& GetProperties();
    // Number of top-level rows (0 when building them failed).
    int Size();

protected:
    // Empties the rows and fills them again.
    virtual bool GetPropertyNames();
    virtual bool AddPropertyNames() = 0;

    // A new row, or null when the ident is already used anywhere in the tree.
    Row Create(const std::string& type, const std::string& ident, const std::string& label, bool readOnly);
    // Creates the row and appends it to the parent (the top level when null); null if the ident is taken.
    InterfaceProperty* Add(InterfaceProperty* parent, const std::string& type, const std::string& ident,
                           const std::string& label, bool readOnly);
    InterfaceProperty* Add(const std::string& type, const std::string& ident, const std::string& label) {
        return Add(nullptr, type, ident, label, false);
    }
    InterfaceProperty* Add(const std::string& type, const std::string& ident) { return Add(type, ident, ident); }
    // Depth first, a row before its children.
    InterfaceProperty* GetPropertyByIdent(const std::string& ident);
    const InterfaceProperty* GetPropertyByIdent(const std::string& ident) const;
    // The index of the last top-level row matching the ident, or -1.
    int FindTopLevel(const std::string& ident) const;

    std::vector<Row> m_Properties;
    bool m_Initialized = false;
    velk::share::ShareEditor* m_Editor = nullptr;
    PropertyInterfaceClient* m_Client = nullptr;
};
