#pragma once
// What the device manager knows of the serial ports present: the name a person
// sees there and the adapter's USB identity. SERIALCOMM names only the driver's
// device ("\Device\VCP0"), which nobody recognises.

#include <string>
#include <vector>

struct PortDevice {
    std::string portName;      // "COM5": the device's PortName
    std::string friendlyName;  // "USB Serial Port (COM5)", else the device's description
    std::string instanceId;    // "USB\VID_0403&PID_6001\A12345"
};

// The present devices of the Ports class that carry a PortName. Empty when the
// device manager cannot be asked.
std::vector<PortDevice> ListPortDevices();

// "USB Serial Port, serial A12345 [0403:6001]": the friendly name without the
// "(COM5)" it repeats, the USB serial number where the instance id holds one
// (a generated instance carries '&'), and the vendor and product ids.
std::string DescribePortDevice(const PortDevice& device);
