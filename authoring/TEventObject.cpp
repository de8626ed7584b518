#include "TEventObject.h"

namespace mox {

TEventObject::TEventObject(std::function<void()> method, QObject* parent)
    : QObject(parent), method_(std::move(method))
{
}

void TEventObject::invoke()
{
    // Called from the page through the channel: nothing may escape to it.
    try {
        if (method_)
            method_();
    } catch (...) {
    }
}

} // namespace mox
