// The configuration dialog's resource numbers: one list for its resource script and its code.
#pragma once

#define IDI_GAME 1
#define IDD_CONFIG 100
#define IDC_HEADING 101
#define IDC_SUBHEADING 102
#define IDC_RESOLUTION 110
#define IDC_DEPTH 111
#define IDC_RATE 112
#define IDC_FRAME_RATE 113
#define IDC_NOTE 120
