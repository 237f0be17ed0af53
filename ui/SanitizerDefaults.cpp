// The program's AddressSanitizer defaults, in sanitizer builds only (VAROLIS_SANITIZE); the
// environment's ASAN_OPTIONS add to them. The web module and the WebKit libraries under it are
// opened with dlopen, so their thread-local storage is allocated dynamically, and this
// compiler's leak checker misreads the dynamic thread-local blocks of the toolkit's threads and
// crashes at exit: it is told not to follow __tls_get_addr. Static thread-local storage, every
// stack and the heap are still searched for pointers.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
