#include "base/Referenced.h"

namespace velk::base {

Referenced::~Referenced() {
    if (!m_Observers)
        return;
    // Observers are told in set order and are not removed by the notification.
    for (Observer* observer : *m_Observers)
        observer->objectDeleted(this);
}

void Referenced::intrusive_ptr_release() {
    if (--m_ReferenceCount < 1) {
        PrepareToDestroy();
        delete this;
    }
}

void Referenced::AddObserver(Observer* observer) {
    if (!m_Observers)
        m_Observers = std::make_unique<std::set<Observer*>>();
    m_Observers->insert(observer);
}

void Referenced::RemoveObserver(Observer* observer) {
    if (m_Observers)
        m_Observers->erase(observer);
}

} // namespace velk::base
