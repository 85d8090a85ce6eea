# The service listens on the store's network as root: optimised builds get the
# hardening Debian gives its own packages. _FORTIFY_SOURCE checks the sizes
# of the C library's buffer calls where the compiler knows them; -z now
# resolves every symbol at start, so the relocation table is read-only
# (with -z relro) before any request is read. The sanitizers check more than
# fortify does and replace the same calls, so their builds go without it.
option(KORVO_HARDENING "Hardened optimised builds (_FORTIFY_SOURCE, immediate binding)" ON)
if(KORVO_HARDENING AND NOT KORVO_SANITIZE)
  add_compile_definitions("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
