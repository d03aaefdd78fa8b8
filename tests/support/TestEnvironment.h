#pragma once

// The German locale, in which texts and money are checked, and Qt's test paths, so that no
// test reads or writes the user's own settings and data.
void setUpGermanTestEnvironment();
