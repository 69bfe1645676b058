#include "host/driver.h"

#include "host/clock.h"

namespace host {

namespace {
std::unique_ptr<Driver>& Slot() {
    static std::unique_ptr<Driver> driver;
    return driver;
}
}  // namespace

Driver& CurrentDriver() {
    if (!Slot()) SetDriver(null::CreateDriver());
    return *Slot();
}

void SetDriver(std::unique_ptr<Driver> driver) {
    Slot() = std::move(driver);
    if (Slot()) clock::UseFake(Slot()->Headless());
}

bool HasDriver() {
    return Slot() != nullptr;
}

}  // namespace host
