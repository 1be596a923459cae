#pragma once

// What still runs when the application quits ends before the application object goes, in
// order: the requests are aborted and what awaited them resumes (the preference writes still
// queued among it); the worker-thread jobs are waited for and what awaited them resumes (it may start a request or another job: again,
// until nothing runs); then the network managers go, each joining its network thread while the
// application still delivers that thread's events. No thread of ours outlives the application
// it posts to. The program runs it after its event loop and its window have ended; a test
// program after its last test.
namespace AppShutdown {
void finish();
} // namespace AppShutdown
