// The soak command's entry point, kept apart from allegro.h (which would
// rename main).
int SoakMain(int argc, char **argv);

int main(int argc, char **argv) { return SoakMain(argc, argv); }
