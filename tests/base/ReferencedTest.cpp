/*
 * Tests the intrusive reference count shared by Referenced, SmartPtr and ObserverPtr, and
 * separately the RefPtr that counts a plain type. Counted and LoggingObserver write each step of
 * an object's end into one shared log. A test can then compare the order: PrepareToDestroy, then
 * the destructor, then each observer's objectDeleted. ObserverPtr is checked to follow its target
 * without owning it and to read null once the target is gone.
 */
#include "base/Referenced.h"
#include "base/ObserverPtr.h"
#include "base/RefPtr.h"
#include "base/SmartPtr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velk::base {
namespace {

// A counted object that writes the steps of its end into a shared log, so that the order of
// PrepareToDestroy, the destructors and the observer notifications can be checked.
class Counted : public Referenced {
public:
    // The log is held by reference, so it must outlive the object.
    explicit Counted(std::vector<std::string>& log) : m_Log(log) {}
    ~Counted() override { m_Log.push_back("destructor"); }

protected:
    // Runs when the last reference goes, before the destructor, as the expected logs show.
    void PrepareToDestroy() override { m_Log.push_back("prepare"); }

private:
    std::vector<std::string>& m_Log;
};

class LoggingObserver : public Observer {
public:
    LoggingObserver(std::vector<std::string>& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
    // Logs only the observer's name, so the expected log needs no addresses.
    void objectDeleted(Referenced*) override { m_Log.push_back("told " + m_Name); }

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

using Log = std::vector<std::string>;

TEST(Referenced, ObjectStartsUnownedAndDiesWithItsLastReference) {
    Log log;
    auto* object = new Counted(log);
    // A new object has count 0 until some SmartPtr takes it.
    EXPECT_EQ(object->referenceCount(), 0);
    {
        SmartPtr<Counted> first(object);
        {
            SmartPtr<Counted> second = first;
            EXPECT_EQ(object->referenceCount(), 2);
        }
        // Dropping to a positive count must not delete.
        EXPECT_EQ(object->referenceCount(), 1);
        EXPECT_TRUE(log.empty());
    }
    // Only the last SmartPtr leaving scope ends the object: first prepare, then destructor.
    EXPECT_EQ(log, (Log{"prepare", "destructor"}));
}

TEST(Referenced, SmartPtrAssignmentAndMoveKeepTheCountExact) {
    Log log;
    SmartPtr<Counted> a(new Counted(log));
    SmartPtr<Counted> b;
    b = a;
    EXPECT_EQ(a->referenceCount(), 2);
    a = a; // self-assignment must neither leak nor free
    EXPECT_EQ(b->referenceCount(), 2);
    SmartPtr<Counted> c(std::move(a));
    // The moved-from pointer is empty, and the count stays 2 because ownership moved rather than
    // being added.
    EXPECT_FALSE(a);
    EXPECT_EQ(c->referenceCount(), 2);
    // Assigning nullptr releases one reference, taking the count from 2 to 1.
    b = nullptr;
    EXPECT_EQ(c->referenceCount(), 1);
    EXPECT_TRUE(log.empty());
    c = nullptr;
    EXPECT_EQ(log, (Log{"prepare", "destructor"}));
}

TEST(Referenced, ObserversAreToldOnceAfterTheDestructorsInSetOrder) {
    Log log;
    LoggingObserver first(log, "first");
    LoggingObserver second(log, "second");
    LoggingObserver removed(log, "removed");
    auto* object = new Counted(log);
    object->AddObserver(&first);
    object->AddObserver(&second);
    object->AddObserver(&first); // at most once in the set
    object->AddObserver(&removed);
    object->RemoveObserver(&removed);
    object->RemoveObserver(&removed); // erasing an absent observer is harmless

    { SmartPtr<Counted> owner(object); }

    // The set is ordered by address.
    const bool firstIsLower = std::less<Observer*>()(&first, &second);
    // Both orders are written out because the order depends on where the two observers sit on the
    // stack.
    const Log expected = firstIsLower ? Log{"prepare", "destructor", "told first", "told second"}
                                      : Log{"prepare", "destructor", "told second", "told first"};
    EXPECT_EQ(log, expected);
}

TEST(Referenced, CopyIsANewUnownedUnobservedObject) {
    Log log;
    LoggingObserver observer(log, "observer");
    SmartPtr<Counted> original(new Counted(log));
    original->AddObserver(&observer);
    {
        // The copy gets count 0 and no observers. Its end logs only "destructor", with no prepare,
        // because no SmartPtr ever held it.
        Counted copy(*original);
        EXPECT_EQ(copy.referenceCount(), 0);
    }
    // Only the copy's destructor ran; the original's observer heard nothing.
    EXPECT_EQ(log, (Log{"destructor"}));
}

TEST(ObserverPtr, ReadsNullAfterItsTargetDies) {
    Log log;
    SmartPtr<Counted> owner(new Counted(log));
    ObserverPtr<Counted> watcher(owner.get());
    ObserverPtr<Counted> copy = watcher;
    EXPECT_EQ(watcher.get(), owner.get());
    EXPECT_EQ(owner->referenceCount(), 1); // observing does not own

    owner = nullptr;
    // The watcher and its copy must each read null.
    EXPECT_EQ(watcher.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
}

TEST(ObserverPtr, RetargetingStopsWatchingTheOldTarget) {
    Log log;
    SmartPtr<Counted> oldTarget(new Counted(log));
    SmartPtr<Counted> newTarget(new Counted(log));
    ObserverPtr<Counted> watcher(oldTarget.get());
    // Retargeting must unregister from the old target, so the old target's death later leaves the
    // watcher pointing at the new one.
    watcher = newTarget.get();
    oldTarget = nullptr;
    EXPECT_EQ(watcher.get(), newTarget.get());
    newTarget = nullptr;
    EXPECT_EQ(watcher.get(), nullptr);
}

TEST(ObserverPtr, APointerThatDiesFirstIsNotToldLater) {
    // Under the address sanitizer a stale observer entry shows up as a use after scope.
    Log log;
    SmartPtr<Counted> owner(new Counted(log));
    { ObserverPtr<Counted> shortLived(owner.get()); }
    owner = nullptr;
    EXPECT_EQ(log, (Log{"prepare", "destructor"}));
}

// A plain type, not a Referenced: RefPtr keeps the count outside it, and the counter records how
// often it was destroyed.
struct Record {
    explicit Record(int& destroyed) : m_Destroyed(destroyed) {}
    ~Record() { ++m_Destroyed; }
    int& m_Destroyed;
};

TEST(RefPtr, SharesOneRecordAndDeletesItOnce) {
    int destroyed = 0;
    {
        RefPtr<Record> a(new Record(destroyed));
        EXPECT_EQ(a.UseCount(), 1);
        RefPtr<Record> b = a;
        RefPtr<Record> c;
        c = b;
        EXPECT_EQ(a.UseCount(), 3);
        EXPECT_EQ(c.get(), a.get());
        RefPtr<Record> moved(std::move(b));
        EXPECT_FALSE(b);
        // A moved-from RefPtr is null with UseCount 0; the moved-to pointer carries the count of 3
        // over.
        EXPECT_EQ(b.UseCount(), 0);
        EXPECT_EQ(moved.UseCount(), 3);
        // Resetting a drops the count to 2. The Record lives until c and moved both leave the
        // scope.
        a = RefPtr<Record>();
        EXPECT_EQ(moved.UseCount(), 2);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, NullHasNoCount) {
    // A null RefPtr and its copy report 0, not 1.
    RefPtr<Record> empty(nullptr);
    RefPtr<Record> copy = empty;
    EXPECT_FALSE(copy);
    EXPECT_EQ(copy.UseCount(), 0);
}

} // namespace
} // namespace velk::base
