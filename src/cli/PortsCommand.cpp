/*
 * Refreshes the COM table, saves its map when the refresh reports a change and a map path is
 * given, then prints numbered slots followed by ports without a number.
 */
#include "cli/PortsCommand.h"

#include "cli/CliExit.h"
#include "files/ComMapFile.h"
#include "model/text/EscapedText.h"

std::string FormatPortList(const std::vector<ComSlot>& slots, const std::vector<PortInfo>& unassigned) {
    std::string text;
    for (const ComSlot& slot : slots) {
        const std::string what = ComSlotText(slot);
        if (what.empty()) continue;
        std::string name = slot.number.Name();
        // Pads to the six columns that the "-" prefix below also fills: "COM2" gets two spaces. A
        // longer name would be cut.
        name.resize(6, ' ');
        text += EscapedText(name + what) + "\n";  // an adapter's texts are its maker's
    }
    for (const PortInfo& port : unassigned) {
        text += "-     " + EscapedText(PortText(port)) + (port.console ? "\n" : " (no COM number free)\n");
    }
    return text.empty() ? "no serial port is present\n" : text;
}

int RunPortsCommand(ComPortTable& table, const std::string& mapPath, CliConsole console) {
    if (table.Refresh() && !mapPath.empty()) {
        std::string error;
        // A failed save costs only the note; the list is still printed.
        if (!SaveComMap(mapPath, table.Map(), &error))
            console.err << "vornel-cli: note: the COM numbers given now are not kept: " << error << "\n";
    }
    console.out << FormatPortList(table.Slots(), table.Unassigned()) << std::flush;
    return EXIT_OK;
}
