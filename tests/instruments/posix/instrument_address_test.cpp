// Where an instrument is: PORT[@MODEL] read as a person writes it, and the
// unit's own port refused before anything is opened.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "instruments/InstrumentPorts.h"
#include "support/ScopedEnv.h"

struct AddressCase {
    const char* text;
    bool valid;
    bool tcp;
    const char* hostOrDevice;
    int port;
    const char* model;
    const char* error;
};

class InstrumentAddressText : public ::testing::TestWithParam<AddressCase> {};

TEST_P(InstrumentAddressText, IsReadOrRefusedWithItsReason) {
    const AddressCase& c = GetParam();
    const ScopedEnv com12("VORNEL_COM12", "/dev/null");
    InstrumentAddress address;
    std::string error;
    ASSERT_EQ(ParseInstrumentAddress(c.text, &address, &error), c.valid) << c.text << ": " << error;
    if (!c.valid) {
        EXPECT_EQ(error, c.error);
        return;
    }
    EXPECT_EQ(address.tcp, c.tcp);
    EXPECT_EQ(c.tcp ? address.host : address.device, c.hostOrDevice);
    EXPECT_EQ(address.tcpPort, c.port);
    EXPECT_EQ(address.model, c.model);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, InstrumentAddressText,
    ::testing::Values(AddressCase{"tcp:127.0.0.1:5025", true, true, "127.0.0.1", 5025, "", ""},
                      AddressCase{"tcp:plant-pc7:5025@scpi-crlf", true, true, "plant-pc7", 5025, "scpi-crlf", ""},
                      AddressCase{"/dev/ttyUSB1@scpi", true, false, "/dev/ttyUSB1", 0, "scpi", ""},
                      AddressCase{"COM12", true, false, "/dev/null", 0, "", ""},
                      AddressCase{"", false, false, "", 0, "", "'': no port"},
                      AddressCase{"@scpi", false, false, "", 0, "", "'@scpi': no port"},
                      AddressCase{"COM4@", false, false, "", 0, "", "'COM4@': no model after '@'"},
                      AddressCase{"tcp:5025", false, false, "", 0, "", "'tcp:5025': a TCP address is tcp:HOST:PORT"},
                      AddressCase{"tcp:host:0", false, false, "", 0, "", "'tcp:host:0': the TCP port must be 1..65535"},
                      AddressCase{"tcp:host:65536", false, false, "", 0, "",
                                  "'tcp:host:65536': the TCP port must be 1..65535"},
                      AddressCase{"tcp:host:50x", false, false, "", 0, "",
                                  "'tcp:host:50x': the TCP port must be 1..65535"}));

TEST(InstrumentModel, AnUnknownModelNamesTheKnownOnes) {
    InstrumentAddress address;
    std::string error;
    ASSERT_TRUE(ParseInstrumentAddress("COM3@pc9000", &address, &error));
    EXPECT_EQ(ControllerTableFor(address, &error), nullptr);
    EXPECT_EQ(error, "'COM3@pc9000': no pressure controller model 'pc9000' (known: scpi, scpi-crlf)");
    EXPECT_EQ(MeterTableFor(address, &error), nullptr);
    EXPECT_EQ(error, "'COM3@pc9000': no current meter model 'pc9000' (known: scpi, scpi-meas)");
    ASSERT_TRUE(ParseInstrumentAddress("COM3", &address, &error));
    ASSERT_NE(ControllerTableFor(address, &error), nullptr);
    EXPECT_EQ(ControllerTableFor(address, &error)->model, "scpi");
}

TEST(InstrumentPort, TheUnitsDeviceIsRefusedUnderAnyOfItsNames) {
    char folder[] = "/tmp/instr-port-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string link = std::string(folder) + "/unit-link";
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    InstrumentAddress address;
    std::string error;
    ASSERT_TRUE(ParseInstrumentAddress(link + "@scpi", &address, &error));
    EXPECT_EQ(RefuseInstrumentPort(address, "/dev/null"),
              "'" + link + "@scpi' is the unit's port (/dev/null); an instrument needs a port of its own");
    // Refused before the open: /dev/null is no serial port, and that is not what is said.
    EXPECT_EQ(OpenInstrumentPort(address, "/dev/null", &error), nullptr);
    EXPECT_EQ(error, "'" + link + "@scpi' is the unit's port (/dev/null); an instrument needs a port of its own");
    const ScopedEnv com12("VORNEL_COM12", "/dev/null");
    ASSERT_TRUE(ParseInstrumentAddress("COM12", &address, &error));
    EXPECT_FALSE(RefuseInstrumentPort(address, link).empty());
    InstrumentAddress other;
    ASSERT_TRUE(ParseInstrumentAddress("/dev/zero", &other, &error));
    EXPECT_EQ(RefuseInstrumentPort(other, "/dev/null"), "");
    EXPECT_EQ(RefuseInstrumentPort(other, "/dev/null", &address), "");
    EXPECT_EQ(RefuseInstrumentPort(address, "", &address), "'COM12' is the other instrument's port too");
    InstrumentAddress tcp;
    ASSERT_TRUE(ParseInstrumentAddress("tcp:127.0.0.1:5025", &tcp, &error));
    EXPECT_EQ(RefuseInstrumentPort(tcp, "/dev/null"), "");
    EXPECT_EQ(RefuseInstrumentPort(tcp, "", &tcp), "'tcp:127.0.0.1:5025' is the other instrument's address too");
    unlink(link.c_str());
    rmdir(folder);
}
