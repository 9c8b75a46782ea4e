// The one source of a test's own target, which only carries the settings a
// test folder's list gives it; the test's sources are compiled into its
// folder's program (cmake/VellumoTargets.cmake).
