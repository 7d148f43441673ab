/*
 * Calls subscribers in the order they were added. The list holds plain pointers it does not own,
 * so a subscriber must unsubscribe before it is destroyed, once per subscription.
 */
#include <framework/settings/publisher.h>

#include <algorithm>

namespace Zp5d {

void CPublisher::subscribe(CSubscriber* subscriber)
{
    m_subscribers.push_back(subscriber);
}

void CPublisher::unsubscribe(CSubscriber* subscriber)
{
    auto it = std::find(m_subscribers.begin(), m_subscribers.end(), subscriber);
    if (it != m_subscribers.end())
        m_subscribers.erase(it);
}

void CPublisher::notifySubscribers()
{
    const std::vector<CSubscriber*> snapshot = m_subscribers;
    for (CSubscriber* subscriber : snapshot)
        subscriber->update(this);
}

} // namespace Zp5d
