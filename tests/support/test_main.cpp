// The GoogleTest runner's entry point: headless Allegro for every test.
// (allegro.h is kept out of this file: it would rename main.)
#include <gtest/gtest.h>

void StartHeadless(void);
void StopHeadless(void);

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  StartHeadless();
  int result = RUN_ALL_TESTS();
  StopHeadless();
  return result;
}
