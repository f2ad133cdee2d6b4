// The program's entry point, under Allegro's main wrapper.
#include <allegro.h>

#include "main.h"

int main(void) { return VortanaMain(); }
END_OF_MAIN()
