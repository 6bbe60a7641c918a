/*
 * Hands out one fixed piece of Fountain text compiled into the program, so it takes no input,
 * reads no file and cannot fail.
 */
#include "engine/app/SampleScreenplay.hpp"

namespace varlune::app {

// The view points at a string literal, which lives as long as the program does, so callers may
// keep it without copying and must not free it.
std::string_view sampleScreenplayFountain() {
  // The text starts with a line break, as the literal begins right after the opening bracket. The
  // FOUNTAIN delimiter lets quotes and brackets, as in (V.O.), stand unescaped. Blank lines carry
  // meaning in Fountain: a name in capitals is a character cue only with a blank line before it
  // and its dialogue directly below.
  static constexpr std::string_view kText = R"FOUNTAIN(
INT. WRITER'S BRAIN - DAY

NARRATOR (V.O.)
Don't panic. You're in Varlune now. The professional screenwriting app that doesn't judge your questionable life choices.

WRITER
Where do I even start?

NARRATOR (V.O.)
Right here. Type a scene heading like INT. or EXT. and press ENTER.
Varlune knows what comes next.

INT. ANYWHERE - ANYTIME

NARRATOR (V.O.)
Character names go in capitals. Press ENTER and you're writing dialogue.

WRITER
(suspicious)
That's it?

NARRATOR (V.O.)
That's it. The formatting is our problem, not yours.

INT. THE FEATURES TOUR - MOMENTARILY

NARRATOR (V.O.)
Every scene you write shows up in the Scenes panel.
Drag a scene there to reorder your story. The script follows.

WRITER
Like shuffling index cards, minus the paper cuts.

INT. PROJECT MANAGEMENT - THE ORGANIZATION

NARRATOR (V.O.)
Projects keep your scripts together.
Click the "New Project" button to start one for every story.

WRITER
And the script I already wrote somewhere else?

INT. SCRIPT CREATION - THE BIRTH OF ART

NARRATOR (V.O.)
Add as many scripts to a project as you like.
Bring old work along: import Fountain, Final Draft and PDF files.

WRITER
(relieved)
Nothing gets left behind.

INT. NOTES & COMMENTS - THE META LAYER

NARRATOR (V.O.)
Select any text to leave a note or a comment on it.
And version history remembers every draft, even the bad ones.

WRITER
Especially the bad ones.

INT. FOCUS MODE - THE ZONE

NARRATOR (V.O.)
Focus mode hides everything but the page.
No toolbars. No excuses.

INT. EXPORT - SHOWTIME

NARRATOR (V.O.)
When it's ready, export it.
PDF for readers, Fountain and Final Draft for everyone else.

WRITER
It looks like a real screenplay.

NARRATOR (V.O.)
It is a real screenplay.

INT. REALITY - NOW

NARRATOR (V.O.)
(beat)
One more thing. Every keyboard shortcut is in the Help menu.

WRITER
Then I'd better get writing.

FADE TO BLACK.

THE END

(Now go write something brilliant. We'll be here.)
)FOUNTAIN";
  return kText;
}

}  // namespace varlune::app
