// A seeded fault for the UndefinedBehaviorSanitizer pass: a signed addition that
// overflows. The value comes from the command line so that the compiler cannot fold it.
// Under the pass the program must stop at the report; without it, it would print a
// wrapped number and end with 0.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  int value = argc > 1 ? std::atoi(argv[1]) : 0;
  int sum = value + 1;
  std::printf("%d\n", sum);
  return 0;
}
