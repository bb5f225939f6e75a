// The pictures of the service dialogs: the match board and hand, the welfare banner, the flower
// exchange's arrow and the card dialog's face.
#pragma once

#include <QImage>

// The match page's board (640 x 108): a framed card whose texts the page draws at x 234 to 560,
// y 36 to 102, with the match icon's place at (34, 22).
QImage MatchBoard();
// The pointing hand left of the progress bar (40 x 28).
QImage MatchHand();
// The match icon (64 x 64): a trophy. The board beside it names the match; an inner number means
// nothing to a player.
QImage MatchIcon();
// The welfare dialog's banner (392 x 50) with its heading. withText false leaves it out.
QImage WelfareBanner(bool withText);

// The arrow between the balances and the offers of the flower exchange.
QImage ExchangeArrow();
// The card dialog's face (430 x 196) with its caption band of 27 pixels, where it is dragged.
QImage NoviceCardFace();
