#include "MainListBar.h"

#include "ListBar.h"

namespace dk::shell {

namespace {
struct Item {
    const char *caption;
    const char *key;
    const char *picture;
};
struct Group {
    const char *caption;
    const char *key;
    std::initializer_list<Item> items;
};
} // namespace

void fillMainListBar(ListBar &bar)
{
    const Group groups[] = {
        {"Main", "MAIN",
         {{"About Tamberlund Dravick", "ABOUT", "ABOUT"},
          {"System Information", "SYSINFO", "SYSINFO"},
          {"Halvorsten Web Site", "WEB", "WEB"},
          {"System Settings", "SETTINGS", "SETTINGS"},
          {"Terminal Status", "TERMSTATUS", "TERMSTATUS"},
          {"Time Card", "TIMECARD", "TIMECARD"}}},
        {"Order Entry", "OE",
         {{"Order Entry", "ORDERS", "ORDERENTRY"},
          {"Archive Jobs", "ARCHIVEJOBS", "ARCHIVE"},
          {"Print Pick Slip", "PICKSLIP", "PICKSLIP"}}},
        {"Reports", "REPORTS",
         {{"Job Listings", "WIPLIST", "WIPLISTINGS"},
          {"Activity", "ACTSINGLE", "ACTIVITY"},
          {"Job Cost", "DRAVICKSINGLE", "DRAVICK"},
          {"Pivot Report", "PIVOT", "PIVOT"}}},
        {"Data Files", "FILES",
         {{"Departments", "DEPTS", "DEPTS"},
          {"Operations", "OPN", "OPS"},
          {"Employees", "EMPL", "EMPLOYEES"},
          {"Products", "PROD", "PRODUCTS"},
          {"Jobs", "JOB", "JOBS"},
          {"Passwords", "PWD", "PASSWORDS"},
          {"Stock Markup", "MARKUP", "MARKUP"},
          {"Import Data Files", "IMPORT", "IMPORT"},
          {"Refresh Selected Data Items", "REFRESHITEMS", "REFRESHITEMS"},
          {"Repair Data File", "REPAIR", "REPAIR"},
          {"Break Codes", "CONCUR", "CONCUR"}}},
        {"Production", "PRODREPORTS",
         {{"Employee Production Hours", "EMPLPROD", "PRODHOURS"},
          {"Shift Reports", "SHIFT", "SHIFTREPORT"},
          {"Summary Shift Report", "SUMSHIFT", "SUMMARYSHIFT"},
          {"Time Clock Report", "TIMECLOCK", "TIMECLOCK"},
          {"Production Analysis", "PRODANALYSIS", "PRODANALYSIS"},
          {"Departmental Production", "DEPTPRODUCTION", "DEPTPROD"}}},
        {"Work In Prog", "",
         {{"Job Cost Report", "WIPDRAVICK", "DRAVICK"},
          {"Work In Progress Overdue", "WIPDUE", "OVERDUE"},
          {"Job Status/Location", "JOBSTATUS", "JOBSTATUS"},
          {"Integrated Invoices", "INTINV", "INTINV"}}},
    };
    for (const Group &g : groups) {
        const int index = bar.addGroup(QString::fromLatin1(g.caption), QString::fromLatin1(g.key));
        for (const Item &i : g.items)
            bar.addItem(index, QString::fromLatin1(i.caption), QString::fromLatin1(i.key), QString::fromLatin1(i.picture));
    }
}

} // namespace dk::shell
