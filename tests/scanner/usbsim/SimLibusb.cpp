// Our own implementation of exactly the libusb calls that the scanner transports make, over the simulated
// bus. It is compiled against the system's libusb header, so a transport that starts to use any other
// call fails to link against the simulator.
#include "SimBus.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <libusb.h>

// One per listed device, shared by the list and every handle opened on it, and deleted when its
// count of references drops to zero.
struct libusb_device
{
    std::shared_ptr<usbsim::Device> device;
    // Starts at 1 for the list's reference; each libusb_open adds one, and each libusb_close or
    // freeing of the list with unref drops one.
    int references;
    uint8_t address; // where the device was when it was listed
};

// An open device; it holds one of the device's references until libusb_close.
struct libusb_device_handle
{
    libusb_device* dev;
    // Set by a claim of interface 0 and cleared by its release; only the release checks it.
    bool claimed;
};

namespace {

void unref(libusb_device* d)
{
    if (--d->references == 0)
        delete d;
}

} // namespace

extern "C" {

// No real context is made: callers get nullptr, and every call here that takes a context ignores
// it.
int LIBUSB_CALL libusb_init(libusb_context** ctx)
{
    if (ctx)
        *ctx = nullptr;
    usbsim::Bus::instance().contextUp();
    return 0;
}

void LIBUSB_CALL libusb_exit(libusb_context*)
{
    usbsim::Bus::instance().contextDown();
}

// libusb's own signature puts an enum before the variable arguments; its values fit an int, so va_start
// behaves, but clang warns about the promotion all the same.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
// Only the log level is taken; every other option is refused as not supported, and its arguments
// are never read.
int LIBUSB_CALL libusb_set_option(libusb_context*, enum libusb_option option, ...)
{
    if (option != LIBUSB_OPTION_LOG_LEVEL)
        return LIBUSB_ERROR_NOT_SUPPORTED;
    va_list args;
    va_start(args, option);
    int level = va_arg(args, int);
    va_end(args);
    usbsim::Bus::instance().setLogLevel(level);
    return 0;
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// Each call makes fresh wrappers with one reference each and records each device's current
// address; calloc's extra zeroed slot ends the array, and libusb_free_device_list walks up to it.
// With two devices the array has three slots and the call returns 2.
ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context*, libusb_device*** list)
{
    usbsim::Bus::instance().activity();
    const auto& devices = usbsim::Bus::instance().devices();
    auto** out = static_cast<libusb_device**>(calloc(devices.size() + 1, sizeof(libusb_device*)));
    if (!out)
        return LIBUSB_ERROR_NO_MEM;
    for (size_t i = 0; i < devices.size(); ++i)
        out[i] = new libusb_device{devices[i], 1, devices[i]->address()};
    *list = out;
    return static_cast<ssize_t>(devices.size());
}

// Without unrefDevices the wrappers stay alive, and the caller then owns their references.
void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int unrefDevices)
{
    if (!list)
        return;
    if (unrefDevices)
        for (libusb_device** d = list; *d; ++d)
            unref(*d);
    free(list);
}

// Only vendor, product and the fixed fields are filled; every other field reads 0.
int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* dev, struct libusb_device_descriptor* desc)
{
    memset(desc, 0, sizeof *desc);
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    desc->bcdUSB = 0x0200;
    desc->idVendor = dev->device->vendor();
    desc->idProduct = dev->device->product();
    desc->bNumConfigurations = 1;
    return 0;
}

// Every simulated device sits on bus 1.
uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device*)
{
    return 1;
}

uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device* dev)
{
    return dev->address;
}

// Builds one configuration with one interface and one alternate setting, and lists each of the
// device's endpoints as bulk with 512-byte packets; libusb_free_config_descriptor releases the
// four calloc'd blocks. A device whose configReadable is false fails with LIBUSB_ERROR_IO.
int LIBUSB_CALL libusb_get_active_config_descriptor(libusb_device* dev, struct libusb_config_descriptor** config)
{
    if (!dev->device->configReadable)
        return LIBUSB_ERROR_IO;
    const auto& eps = dev->device->endpoints();
    auto* c = static_cast<libusb_config_descriptor*>(calloc(1, sizeof(libusb_config_descriptor)));
    auto* itf = static_cast<libusb_interface*>(calloc(1, sizeof(libusb_interface)));
    auto* alt = static_cast<libusb_interface_descriptor*>(calloc(1, sizeof(libusb_interface_descriptor)));
    auto* ep = static_cast<libusb_endpoint_descriptor*>(calloc(eps.size() + 1, sizeof(libusb_endpoint_descriptor)));
    for (size_t i = 0; i < eps.size(); ++i) {
        ep[i].bLength = LIBUSB_DT_ENDPOINT_SIZE;
        ep[i].bDescriptorType = LIBUSB_DT_ENDPOINT;
        ep[i].bEndpointAddress = eps[i];
        ep[i].bmAttributes = LIBUSB_TRANSFER_TYPE_BULK;
        ep[i].wMaxPacketSize = 512;
    }
    alt->bNumEndpoints = static_cast<uint8_t>(eps.size());
    alt->endpoint = ep;
    itf->altsetting = alt;
    itf->num_altsetting = 1;
    c->bNumInterfaces = 1;
    c->interface = itf;
    *config = c;
    return 0;
}

// Frees the blocks from the inside out, the reverse of the order they were linked; the const_casts
// only undo the const in libusb's declarations.
void LIBUSB_CALL libusb_free_config_descriptor(struct libusb_config_descriptor* config)
{
    if (!config)
        return;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface& itf = config->interface[i];
        for (int a = 0; a < itf.num_altsetting; ++a)
            free(const_cast<libusb_endpoint_descriptor*>(itf.altsetting[a].endpoint));
        free(const_cast<libusb_interface_descriptor*>(itf.altsetting));
    }
    free(const_cast<libusb_interface*>(config->interface));
    free(config);
}

int LIBUSB_CALL libusb_open(libusb_device* dev, libusb_device_handle** handle)
{
    // A device that is unplugged, or that now sits at another address than when it was listed,
    // counts as gone, so a handle must be opened from a listing made after the device came back.
    if (!dev->device->plugged() || dev->device->address() != dev->address)
        return LIBUSB_ERROR_NO_DEVICE;
    if (!dev->device->openable)
        return LIBUSB_ERROR_ACCESS;
    // The handle's reference keeps the wrapper alive after the list is freed.
    ++dev->references;
    *handle = new libusb_device_handle{dev, false};
    usbsim::Bus::instance().handleOpened();
    return 0;
}

void LIBUSB_CALL libusb_close(libusb_device_handle* handle)
{
    if (!handle)
        return;
    // Dropping the handle's reference deletes the wrapper when the list was already freed with
    // unref.
    unref(handle->dev);
    delete handle;
    usbsim::Bus::instance().handleClosed();
}

// Only interface 0 exists.
int LIBUSB_CALL libusb_claim_interface(libusb_device_handle* handle, int interfaceNumber)
{
    if (interfaceNumber != 0)
        return LIBUSB_ERROR_NOT_FOUND;
    if (!handle->dev->device->plugged() || handle->dev->device->address() != handle->dev->address)
        return LIBUSB_ERROR_NO_DEVICE;
    handle->claimed = true;
    return 0;
}

int LIBUSB_CALL libusb_release_interface(libusb_device_handle* handle, int interfaceNumber)
{
    // Releasing an interface that is not claimed fails as not found; otherwise the claim is
    // dropped first, so it is gone even when the device has vanished and the call reports
    // LIBUSB_ERROR_NO_DEVICE.
    if (interfaceNumber != 0 || !handle->claimed)
        return LIBUSB_ERROR_NOT_FOUND;
    handle->claimed = false;
    return handle->dev->device->plugged() && handle->dev->device->address() == handle->dev->address
               ? 0
               : LIBUSB_ERROR_NO_DEVICE;
}

int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data,
                                     int length, int* transferred, unsigned int timeout)
{
    int moved = 0;
    // The bus gets the address the device had when it was listed, as it does in resetDevice and
    // clearHalt; transferred may be null, and the count is then dropped.
    int rc = usbsim::Bus::instance().bulk(handle->dev->device.get(), handle->dev->address, endpoint, data, length,
                                          &moved, timeout);
    if (transferred)
        *transferred = moved;
    return rc;
}

int LIBUSB_CALL libusb_reset_device(libusb_device_handle* handle)
{
    return usbsim::Bus::instance().resetDevice(handle->dev->device.get(), handle->dev->address);
}

int LIBUSB_CALL libusb_clear_halt(libusb_device_handle* handle, unsigned char endpoint)
{
    return usbsim::Bus::instance().clearHalt(handle->dev->device.get(), handle->dev->address, endpoint);
}

} // extern "C"
