#include <cstdio>
#include "bridge/abi.h"
int main() { std::puts("tavhost: not built yet"); return 0; }
