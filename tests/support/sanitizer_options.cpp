// The sanitized runner's own defaults, so that it stops at the first fault
// and checks for leaks however it is started (CTest, by hand, a debugger);
// ASAN_OPTIONS and UBSAN_OPTIONS in the environment still override them.
extern "C" const char *__asan_default_options(void) { return "detect_leaks=1:abort_on_error=1"; }
extern "C" const char *__ubsan_default_options(void) {
  return "print_stacktrace=1:halt_on_error=1";
}
