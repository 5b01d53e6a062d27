// Resource numbers shared by the programs' resource script and their code.
#pragma once

// The program icon: the first icon group, which Explorer and the Start menu show; the window
// loads it with LoadIconW / LoadImageW under this number.
#define SOLVANE_APP_ICON 1
