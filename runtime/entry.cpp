// The C entry point of the program: the runtime runs the unit's main.
#include "runtime/process.hpp"

namespace areas {
void main();  // the program's top-level action, defined by the unit Main
}

int main() {
  rt::runProcess(&areas::main);
}
