// Program entry of zeb.
#include "driver/driver.h"

int main(int argc, char** argv) { return zeb::driverMain(argc, argv); }
