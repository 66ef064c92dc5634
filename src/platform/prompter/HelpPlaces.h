#pragma once

#include "platform/prompter/HelpPlace.h"

#include <QList>

// The places of the help book that boxes and dialogs open of their own: a
// box about a view or a dialog opens that window's help instead (viewkit's
// helpOf). Each is a section of a page of the book that explains the box.
namespace dk::help {

HelpPlace mainWindow();      // the main window: its list bar and what it starts
HelpPlace gettingStarted();  // the start: the data folder, the settings, the first questions
HelpPlace accessCode();      // the access codes, read or saved
HelpPlace modes();           // stand-alone or compatible mode, the DOS folder at start
HelpPlace compatibleMode();  // Run in Compatible Mode ticked in System Settings
HelpPlace stations();        // several stations on one database
HelpPlace refresh();         // the refresh from the DOS files
HelpPlace saveCutShort();    // what a start or a refresh puts right after a save cut short
HelpPlace repairAtStart();   // the start-up check and its repair
HelpPlace repair();          // Repair Data File: its question, its refusals, what it tells
HelpPlace openedAgain();     // the database opened again after an import or a repair
HelpPlace import();          // Import Data Files: its warning and what it tells
HelpPlace refreshItems();    // Refresh Selected Data Items: the Refresh Data dialog and what it tells
HelpPlace dosFolder();       // the DOS version's folder asked for
HelpPlace pickSlip();        // Print Pick Slip: its job list and what it tells
HelpPlace jobTicket();       // the job ticket of Order Entry
HelpPlace records();         // the record bar and its keys (Find among them)
HelpPlace recordChanged();   // a save or delete refused: another station changed the record
HelpPlace deleteRecord();    // a delete's question
HelpPlace reportTools();     // the report screens' toolbar (Setup, Printer)
HelpPlace preview();         // the preview window
HelpPlace reportFiles();     // where a report, a ticket or a pivot file can be saved
HelpPlace printScope();      // a report of the one shown or of all
HelpPlace locationReport();  // the Job Status/Location Report dialog
HelpPlace dates();           // the date choices of the report screens
HelpPlace efficiency();      // the shift report's efficiency figures

// Every place above, for the test that finds each in the book.
QList<HelpPlace> all();

} // namespace dk::help
