/*
 * Makes each named help place afresh at each call, from its anchor or, for the main window, its
 * topic; all gathers every one in the header's order.
 */
#include "HelpPlaces.h"

namespace dk::help {

namespace {
// Every anchor here is plain ASCII and is read as Latin-1.
HelpPlace at(const char *anchor)
{
    return HelpPlace::at(QString::fromLatin1(anchor));
}
} // namespace

// The main window is named by its topic number alone, so its name() is "topic-10" and markOn sets
// only the topic property.
HelpPlace mainWindow() { return HelpPlace::topic(10); }
HelpPlace gettingStarted() { return at("getting-started"); }
HelpPlace accessCode() { return at("access-code"); }
HelpPlace modes() { return at("modes"); }
HelpPlace compatibleMode() { return at("compatible-mode"); }
HelpPlace stations() { return at("stations"); }
HelpPlace refresh() { return at("refresh"); }
HelpPlace saveCutShort() { return at("save-cut-short"); }
// The start-up check's anchor is "repair", not the function's name; Repair Data File's is the
// longer one below.
HelpPlace repairAtStart() { return at("repair"); }
HelpPlace repair() { return at("repair-data-file"); }
HelpPlace openedAgain() { return at("opened-again"); }
HelpPlace import() { return at("import"); }
HelpPlace refreshItems() { return at("refresh-items"); }
HelpPlace dosFolder() { return at("dos-folder"); }
HelpPlace pickSlip() { return at("pick-slip"); }
HelpPlace jobTicket() { return at("job-ticket"); }
HelpPlace records() { return at("records"); }
HelpPlace recordChanged() { return at("record-changed"); }
HelpPlace deleteRecord() { return at("delete-record"); }
HelpPlace reportTools() { return at("report-tools"); }
HelpPlace preview() { return at("preview"); }
HelpPlace reportFiles() { return at("report-files"); }
HelpPlace printScope() { return at("print-scope"); }
HelpPlace locationReport() { return at("location-report"); }
HelpPlace dates() { return at("dates"); }
HelpPlace efficiency() { return at("efficiency"); }

// A place added above stays out of this list, and so out of the test, until it is named here too.
QList<HelpPlace> all()
{
    return {mainWindow(), gettingStarted(), accessCode(), modes(), compatibleMode(), stations(), refresh(), saveCutShort(),
            repairAtStart(), repair(), openedAgain(), import(), refreshItems(), dosFolder(), pickSlip(), jobTicket(), records(),
            recordChanged(), deleteRecord(), reportTools(), preview(), reportFiles(), printScope(), locationReport(), dates(), efficiency()};
}

} // namespace dk::help
