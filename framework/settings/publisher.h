#pragma once
// The observer pair behind every preference section: a publisher keeps an
// ordered list of subscribers and tells each of them that it changed.

#include <vector>

namespace Zp5d {

class CPublisher;

class CSubscriber {
public:
    virtual ~CSubscriber() = default;
    // Called with the publisher that changed; the subscriber reads what it
    // needs from it.
    virtual void update(CPublisher* publisher) = 0;
};

class CPublisher {
public:
    CPublisher() = default;
    CPublisher(const CPublisher&) = delete;
    CPublisher& operator=(const CPublisher&) = delete;
    virtual ~CPublisher() = default;

    // Appends; the same pointer may be listed more than once.
    void subscribe(CSubscriber* subscriber);
    // Removes the first equal entry only; an unknown pointer changes nothing.
    void unsubscribe(CSubscriber* subscriber);
    // Calls update() on every entry in subscription order. Subscribers must
    // not subscribe or unsubscribe during a notification; the walk runs over
    // a copy of the list so that a violation cannot run past its end.
    void notifySubscribers();

    const std::vector<CSubscriber*>& subscribers() const { return m_subscribers; }

private:
    std::vector<CSubscriber*> m_subscribers;
};

} // namespace Zp5d
