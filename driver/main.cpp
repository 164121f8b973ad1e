// Program entry of zeb.
#include "driver/driver.h"
#include "driver/errors.h"

int main(int argc, char** argv) { zeb::exitProcess(zeb::driverMain(argc, argv)); }
