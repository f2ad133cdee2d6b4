// The program's entry point, under Allegro's main wrapper.
#include <allegro.h>

#include "app/main.h"

int main(int argc, char **argv) { return VortanaMain(argc, argv); }
END_OF_MAIN()
