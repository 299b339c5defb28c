#include "console/console.h"
#include "driver.h"

int main() {
    if (const int status = console::start(); status != 0) return status;
    const int status = duopager::duopager_main();
    console::finish();
    return status;
}
