/*
 * Defines one constant holding the text of an XML customer-list report definition, kept as bytes
 * to match rather than as a report to edit. The report reads Customers whose Co_Link equals the
 * current report ID, joins Company, groups rows by last or company name, and counts them in its
 * footer.
 */
#pragma once
// A report file as an earlier release put it into every data folder: the
// customer list that printed one company's customers, byte for byte (its
// SHA-256 is in the shipped list of earlier versions).
namespace lmtest {

// The rep delimiter lets quotes and parentheses stand unescaped. The bytes start at the first <
// and end with the newline after </report>, and the array adds one null past them. Any edit to the
// text, even to whitespace, changes those bytes. Header and detail columns line up: 1.35 + 0.85 =
// 2.2 for the name, and 0.95 + 0.25 + 0.4 = 1.6 for city, state and zip from 4.1. Every row ends
// at 6.6 + 0.9 = 7.5.
inline constexpr char kEarlierCustomerList[] = R"rep(<?xml version="1.0" encoding="UTF-8"?>
<!-- Customer list: the active company's customers by name with their address and phones. -->
<report title="Customer List" size="9">
  <data table="Customers" filter="{Customers.Co_Link} = {Reports.ID#}">
    <join table="Company" on="{Company.Co_ID} = {Customers.Co_Link}"/>
  </data>
  <group field="{Customers.Last/CoName}" newpage="false"/>
  <band kind="pageheader" height="0.95">
    <special what="title" x="0" y="0" w="5.2" h="0.35" size="13" bold="true"/>
    <field ref="{Company.Name}" x="5.2" y="0" w="2.3" h="0.25" align="right"/>
    <special what="printdate" x="5.2" y="0.25" w="2.3" h="0.22" align="right"/>
    <text x="0" y="0.65" w="2.2" h="0.22" bold="true">Name</text>
    <text x="2.2" y="0.65" w="1.9" h="0.22" bold="true">Address</text>
    <text x="4.1" y="0.65" w="1.6" h="0.22" bold="true">City, State Zip</text>
    <text x="5.7" y="0.65" w="0.9" h="0.22" bold="true">Home</text>
    <text x="6.6" y="0.65" w="0.9" h="0.22" bold="true">Work</text>
    <line x1="0" y1="0.9" x2="7.5" y2="0.9"/>
  </band>
  <band kind="detail" height="0.2">
    <field ref="{Customers.Last/CoName}" x="0" w="1.35" h="0.2"/>
    <field ref="{Customers.FirstName}" x="1.35" w="0.85" h="0.2"/>
    <field ref="{Customers.Address}" x="2.2" w="1.9" h="0.2"/>
    <field ref="{Customers.City}" x="4.1" w="0.95" h="0.2"/>
    <field ref="{Customers.State}" x="5.05" w="0.25" h="0.2"/>
    <field ref="{Customers.ZipCode}" x="5.3" w="0.4" h="0.2"/>
    <field ref="{Customers.HPhone}" x="5.7" w="0.9" h="0.2"/>
    <field ref="{Customers.WPhone}" x="6.6" w="0.9" h="0.2"/>
  </band>
  <band kind="footer" height="0.35">
    <line x1="0" y1="0.03" x2="7.5" y2="0.03"/>
    <text x="0" y="0.07" w="1.2" h="0.22" bold="true">Customers</text>
    <count x="1.2" y="0.07" w="0.8" h="0.22" bold="true" format="#,##0"/>
  </band>
  <band kind="pagefooter" height="0.3"><special what="pageofpages" x="0" w="7.5" h="0.25" align="center"/></band>
</report>
)rep";

} // namespace lmtest
