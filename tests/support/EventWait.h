#pragma once
// Waiting in a test for something that the event loop brings about: the
// events are handled while the condition is checked, so that timers, sockets
// and queued calls go on running.
#include <functional>

namespace mox::test {

// Processes events until done() holds; false when timeoutMs passed first.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

} // namespace mox::test
