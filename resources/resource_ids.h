// Resource ids of presenceTrail.dll, shared by presenceTrail.rc and the
// code that loads the resources. Plain macros: the resource compiler reads
// this header too.
#pragma once

// The network icons, 16x16, in the order of the page's image list.
#define IDB_NETWORK_GG 105      // a green sun
#define IDB_NETWORK_TLEN 106    // a green cup with dark strokes
#define IDB_NETWORK_XMPP 107    // a green five-pointed star
#define IDB_NETWORK_OTHER 108   // a green square with rounded corners

// The history list's context menu: one popup holding "&Kopiuj".
#define IDR_HISTORY_MENU 109
#define IDM_COPY 40002
