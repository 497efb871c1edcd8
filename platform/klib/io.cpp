// Device memory and the AMBA bus.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hw/hw.h"
#include "platform/klib/amba.h"
#include "platform/klib/host.h"
#include "platform/klib/internal.h"
#include "platform/klib/io.h"
#include "platform/klib/spinlock.h"
#include "platform/sys/sys.h"

// ---- mappings --------------------------------------------------------------------------------------

void __iomem* ioremap(unsigned long phys, size_t size) {
    // The range must end within 32 bits of physical address, and subtracting keeps the test from
    // overflowing: phys 0xFFFFF000 leaves 0x1000 bytes, so a size of 0x1000 passes and 0x1001
    // gives null.
    if (size == 0 || phys > 0xFFFFFFFFUL || size > 0x100000000UL - phys) return nullptr;
    auto p = static_cast<uint32_t>(phys);
    // RAM is tried first; the register window is asked for only when the range is not RAM, and its
    // result, null included, goes to the caller.
    if (void* ram = hw::ram_ptr(p, size)) return ram;
    return const_cast<void*>(hw::register_window(p, size));
}

void iounmap(volatile void __iomem* address) { (void)address; }

void __iomem* klib_io_address(unsigned long phys) { return ioremap(phys, 4); }

// ---- access -----------------------------------------------------------------------------------------

namespace {

// Only null is caught here. Other pointers go on to the hw calls as they are.
bool usable(const volatile void* address) {
    if (address != nullptr) return true;
    sys::say_once("klib-null-io", "klib: register access through a null mapping dropped");
    return false;
}

}  // namespace

// A null address reads as 0, which the caller cannot tell from a register that holds 0.
u32 readl(const volatile void __iomem* address) {
    if (!usable(address)) return 0;
    // Lives until the return, so it spans the hw call; an access dropped for null returns before
    // making one.
    klib::detail::DeviceAccess access;
    return hw::rd32(address);
}

void writel(u32 value, volatile void __iomem* address) {
    if (!usable(address)) return;
    klib::detail::DeviceAccess access;
    hw::wr32(address, value);
}

u8 readb(const volatile void __iomem* address) {
    if (!usable(address)) return 0;
    klib::detail::DeviceAccess access;
    return hw::rd8(address);
}

void writeb(u8 value, volatile void __iomem* address) {
    if (!usable(address)) return;
    klib::detail::DeviceAccess access;
    hw::wr8(address, value);
}

u16 readw(const volatile void __iomem* address) {
    if (!usable(address)) return 0;
    klib::detail::DeviceAccess access;
    // An odd address is split into two byte reads, the lower address giving the low byte: 0x34 at
    // p and 0x12 at p + 1 make 0x1234. Each readb makes its own DeviceAccess inside this one, so
    // that type has to nest.
    if ((reinterpret_cast<uintptr_t>(address) & 1) != 0) {
        auto* p = static_cast<const volatile u8*>(address);
        return static_cast<u16>(readb(p) | (readb(p + 1) << 8));
    }
    return hw::rd16(address);
}

void writew(u16 value, volatile void __iomem* address) {
    if (!usable(address)) return;
    klib::detail::DeviceAccess access;
    if ((reinterpret_cast<uintptr_t>(address) & 1) != 0) {
        auto* p = static_cast<volatile u8*>(address);
        // Low byte first, so the device sees two byte writes in this order: 0x1234 goes out as
        // 0x34, then 0x12.
        writeb(static_cast<u8>(value), p);
        writeb(static_cast<u8>(value >> 8), p + 1);
        return;
    }
    hw::wr16(address, value);
}

// Only the device side decides the access width. From an address ending in 2 with count 7, it
// reads two bytes, then one aligned word, then one byte.
void memcpy_fromio(void* to, const volatile void __iomem* from, size_t count) {
    auto* out = static_cast<u8*>(to);
    auto* in = static_cast<const volatile u8*>(from);
    while (count > 0) {
        if ((reinterpret_cast<uintptr_t>(in) & 3) == 0 && count >= 4) {
            u32 v = readl(in);
            // The memory side may be unaligned, so the word is stored by memcpy and not through a
            // u32 pointer.
            std::memcpy(out, &v, 4);
            in += 4;
            out += 4;
            count -= 4;
        } else {
            *out++ = readb(in++);
            count--;
        }
    }
}

// Mirror of memcpy_fromio: here the alignment of the destination decides between words and bytes.
void memcpy_toio(volatile void __iomem* to, const void* from, size_t count) {
    auto* out = static_cast<volatile u8*>(to);
    auto* in = static_cast<const u8*>(from);
    while (count > 0) {
        if ((reinterpret_cast<uintptr_t>(out) & 3) == 0 && count >= 4) {
            u32 v;
            std::memcpy(&v, in, 4);
            writel(v, out);
            in += 4;
            out += 4;
            count -= 4;
        } else {
            writeb(*in++, out++);
            count--;
        }
    }
}

void memset_io(volatile void __iomem* to, int value, size_t count) {
    auto* out = static_cast<volatile u8*>(to);
    // The cast keeps the low byte and the product repeats it in all four: a value of 0x1A5 becomes
    // 0xA5, then 0xA5A5A5A5.
    u32 word = 0x01010101u * static_cast<u8>(value);
    while (count > 0) {
        if ((reinterpret_cast<uintptr_t>(out) & 3) == 0 && count >= 4) {
            writel(word, out);
            out += 4;
            count -= 4;
        } else {
            writeb(static_cast<u8>(value), out++);
            count--;
        }
    }
}

// ---- AMBA bus -----------------------------------------------------------------------------------------

struct resource iomem_resource = {0, ~resource_size_t(0), "PCI mem", IORESOURCE_MEM};

namespace {

// Registration and binding happen from process context, one at a time.
sys::RecursiveMutex g_bus_mutex;
// Kept in order of registration, which suspend_devices walks backwards. The vector is never
// deleted, so it outlives static destructors.
std::vector<amba_device*>& bus_devices() {
    static auto* v = new std::vector<amba_device*>();
    return *v;
}
std::vector<amba_driver*>& bus_drivers() {
    static auto* v = new std::vector<amba_driver*>();
    return *v;
}
// Devices whose suspend succeeded, oldest first. resume_devices empties it from the back, and
// unbind takes out a device that loses its driver.
std::vector<amba_device*>& suspended_devices() {
    static auto* v = new std::vector<amba_device*>();
    return *v;
}

// The registers from 0xFF0 upwards must read 0x0D, 0xF0, 0x05, 0xB1 to form this value.
constexpr u32 kPrimeCellId = 0xB105F00Du;

// The table ends at the first entry with a zero mask, and the first hit wins, so narrow entries
// belong before wide ones. With id 0x00041011 and mask 0x000FFFFF, a periphid of 0x00241011
// matches, since the top bits are masked off.
amba_id* match(amba_driver* drv, amba_device* dev) {
    if (drv->id_table == nullptr) return nullptr;
    for (amba_id* id = drv->id_table; id->mask != 0; ++id) {
        if ((dev->periphid & id->mask) == id->id) return id;
    }
    return nullptr;
}

void try_bind(amba_driver* drv, amba_device* dev) {
    if (dev->dev.driver != nullptr) return;
    amba_id* id = match(drv, dev);
    if (id == nullptr) return;
    // Set before probe runs, so that probe sees its driver and a nested bind attempt leaves this
    // device alone. Any nonzero result, positive ones too, takes it back.
    dev->dev.driver = &drv->drv;
    int rc = drv->probe != nullptr ? drv->probe(dev, id) : 0;
    if (rc != 0) {
        dev->dev.driver = nullptr;
        printk(KERN_WARNING "%s: probe of %s failed with error %d\n", drv->drv.name, dev->dev.bus_id, rc);
    }
}

// The caller holds g_bus_mutex. The remove handler still sees the driver pointer, which is cleared
// only afterwards.
void unbind(amba_device* dev) {
    if (dev->dev.driver == nullptr) return;
    auto* drv = container_of(dev->dev.driver, amba_driver, drv);
    if (drv->remove != nullptr) drv->remove(dev);
    dev->dev.driver = nullptr;
    auto& s = suspended_devices();
    // A device left in this list could be resumed later through a driver that never suspended it,
    // or after its release.
    s.erase(std::remove(s.begin(), s.end(), dev), s.end());
}

}  // namespace

int amba_device_register(amba_device* dev, resource* parent) {
    (void)parent;
    if (dev == nullptr) return -EINVAL;
    std::lock_guard<sys::RecursiveMutex> guard(g_bus_mutex);
    if (std::find(bus_devices().begin(), bus_devices().end(), dev) != bus_devices().end()) return -EBUSY;
    // A nonzero periphid is taken as given and the registers are not read.
    if (dev->periphid == 0) {
        // The identification registers sit at the top of the device's first 4 KiB.
        void __iomem* base = ioremap(static_cast<unsigned long>(dev->res.start), 4096);
        if (base == nullptr) return -ENOMEM;
        u32 pid = 0;
        u32 cid = 0;
        for (int i = 0; i < 4; ++i) {
            // Each register carries one byte, lowest first: 0x11, 0x10, 0x04, 0x00 make
            // 0x00041011.
            pid |= (readl(static_cast<u8*>(base) + 0xFE0 + 4 * i) & 0xFF) << (8 * i);
            cid |= (readl(static_cast<u8*>(base) + 0xFF0 + 4 * i) & 0xFF) << (8 * i);
        }
        iounmap(base);
        if (cid == kPrimeCellId) dev->periphid = pid;
        if (dev->periphid == 0) return -ENODEV;
    }
    // try_bind skips a device that has a driver, so a leftover pointer would keep it from ever
    // binding.
    dev->dev.driver = nullptr;
    // The device stays registered even if no driver matches or a probe fails; a driver registered
    // later gets its try.
    bus_devices().push_back(dev);
    for (amba_driver* drv : bus_drivers()) try_bind(drv, dev);
    return 0;
}

void amba_device_unregister(amba_device* dev) {
    std::lock_guard<sys::RecursiveMutex> guard(g_bus_mutex);
    auto& v = bus_devices();
    auto it = std::find(v.begin(), v.end(), dev);
    if (it == v.end()) return;
    unbind(dev);
    v.erase(it);
    // Comes last, after the device has left the bus lists, because release may free it.
    if (dev->dev.release != nullptr) dev->dev.release(&dev->dev);
}

namespace {
std::string& failing_driver() {
    static auto* name = new std::string();
    return *name;
}
}  // namespace

// Arms a single failure: the next amba_driver_register with this name returns -ENOMEM. A second
// call replaces the name.
void klib::fail_driver_registration(const std::string& name) {
    std::lock_guard<sys::RecursiveMutex> guard(g_bus_mutex);
    failing_driver() = name;
}

int amba_driver_register(amba_driver* drv) {
    if (drv == nullptr || drv->drv.name == nullptr) return -EINVAL;
    std::lock_guard<sys::RecursiveMutex> guard(g_bus_mutex);
    if (!failing_driver().empty() && failing_driver() == drv->drv.name) {
        // Disarmed before returning, so a retry by the same driver goes through.
        failing_driver().clear();
        return -ENOMEM;
    }
    auto& v = bus_drivers();
    if (std::find(v.begin(), v.end(), drv) != v.end()) return -EBUSY;
    v.push_back(drv);
    // Devices already bound keep their driver, and a failed probe does not change the result of 0.
    for (amba_device* dev : bus_devices()) try_bind(drv, dev);
    return 0;
}

// Devices let go here stay registered but unbound; the remaining drivers are not offered them.
void amba_driver_unregister(amba_driver* drv) {
    std::lock_guard<sys::RecursiveMutex> guard(g_bus_mutex);
    for (amba_device* dev : bus_devices()) {
        if (dev->dev.driver == &drv->drv) unbind(dev);
    }
    auto& v = bus_drivers();
    v.erase(std::remove(v.begin(), v.end(), drv), v.end());
}

int klib::suspend_devices(int event) {
    std::lock_guard<sys::RecursiveMutex> guard(g_bus_mutex);
    auto& done = suspended_devices();
    auto& v = bus_devices();
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        amba_device* dev = *it;
        // Skipping devices already in the list keeps a repeated call from suspending them twice.
        if (dev->dev.driver == nullptr || std::find(done.begin(), done.end(), dev) != done.end()) continue;
        auto* drv = container_of(dev->dev.driver, amba_driver, drv);
        int rc = drv->suspend != nullptr ? drv->suspend(dev, pm_message_t{event}) : 0;
        // On failure everything in the list is resumed, devices from earlier calls included. The
        // failing device was not added yet, so its own resume is not called. The nested call takes
        // g_bus_mutex again, which needs the recursive mutex.
        if (rc != 0) {
            printk(KERN_ERR "%s: suspend of %s failed with error %d\n", drv->drv.name, dev->dev.bus_id, rc);
            (void)resume_devices();
            return rc;
        }
        // Devices whose driver has no suspend handler are listed too, so their resume handler
        // still runs.
        done.push_back(dev);
    }
    return 0;
}

// One failure does not stop the rest: every listed device gets its turn and the first error is
// returned.
int klib::resume_devices() {
    std::lock_guard<sys::RecursiveMutex> guard(g_bus_mutex);
    auto& done = suspended_devices();
    int result = 0;
    // Resume in the order of registration: the reverse of the suspend order.
    while (!done.empty()) {
        amba_device* dev = done.back();
        // Removed before its handler runs, so a device that fails to resume is not tried again by
        // the next call.
        done.pop_back();
        if (dev->dev.driver == nullptr) continue;
        auto* drv = container_of(dev->dev.driver, amba_driver, drv);
        int rc = drv->resume != nullptr ? drv->resume(dev) : 0;
        if (rc != 0 && result == 0) result = rc;
    }
    return result;
}
