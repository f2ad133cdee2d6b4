// The game's two modules, composed in code.
#ifndef VORTANA_TOOLS_SONGS_H
#define VORTANA_TOOLS_SONGS_H

#include "compose.h"

// "tz_ctech.xm": the menus and demonstrations. A minor, 138 beats per
// minute, fourteen channels: drums and cymbals, bass, a three-voice pad,
// lead with echo and a second voice, plucked arpeggios and a bell
// counter-melody.
compose::Song MenuSong(void);
// "stal-rem.xm": the victory scene. A brass fanfare and a march theme in C
// major that lifts to D major.
compose::Song VictorySong(void);

#endif
