# The game is hardened as distributions build their packages: checked
# string and memory functions (they need an optimised build), guarded stack
# frames; the program also resolves its relocations at start and then makes
# them read-only.
set(VORTANA_HARDENING_DEFINITIONS $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
set(VORTANA_HARDENING_OPTIONS -fstack-protector-strong)
