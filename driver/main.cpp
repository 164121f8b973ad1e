// Program entry of zeb.
#include <cstdlib>  // defines __GLIBC__ under the GNU C library
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "driver/driver.h"
#include "core/errors.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // A fixed threshold for serving large blocks by mapping: the C library
    // would otherwise raise it after the first large block is freed, and
    // then keep the large vectors of grounding in its heap, where the copies
    // left behind by their growth stay resident.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    zeb::exitWithStatusOf([&] { return zeb::driverMain(argc, argv); });
}
