#pragma once

namespace vorlix {

/// Takes `signal`'s default action now, from inside its handler once the handler has cleaned
/// up: the action put back to the default, the signal unblocked (the kernel blocks it while its
/// handler runs) and raised again, so that the program ends, or stops, as the signal would have
/// made it without a handler, and its parent sees it so. Calls only what a signal handler may.
void raiseWithDefaultAction(int signal);

}  // namespace vorlix
