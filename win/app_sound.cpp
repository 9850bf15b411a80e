// The application object's one sound operation; the player itself lives in sound/.
#include "win/torvix_app.h"

bool TorvixApp::prepareSound(const SoundResource& sound) { return audio.prepare(sound.data, sound.size); }
