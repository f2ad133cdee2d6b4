// The map inspector's entry point, kept apart from allegro.h (which would
// rename main).
int InspectMain(int argc, char **argv);

int main(int argc, char **argv) { return InspectMain(argc, argv); }
