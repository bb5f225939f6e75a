// The room window's pictures of the default skin: its title band, buttons, signal, chat bar and loading picture.
#pragma once

#include <QByteArray>

#include <string>

// The loading picture: a turning ring of dots beside "正在进入房间", 8 frames of 1/10 s on the
// loading window's key colour RGB(236, 233, 216).
QByteArray LoadingGif();

// Writes room_a1.bmp, Room/arrow.png, the seven Room/btn_*.bmp, i_roomsignal.png, the chat bar's
// ChatOption/*.png and EnterRoom/loading.gif into the resource folder (ends in "/"). False when
// a file cannot be written.
bool WriteRoomWindowSkin(const std::string& resourceFolder);
