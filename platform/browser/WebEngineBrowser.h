// The programs' browser backend: Qt WebEngine, started when a page is first shown.
#pragma once

// UI thread only. UseWebEngineBrowser makes every later CreateBrowserView give a view that is a
// blank widget until it is first given a web address; only then is the browser loaded (the
// module libhall_webengine.so beside the program's libraries, with Qt WebEngine) and the page made
// inside that widget, unless PrepareWebEngine started it ahead. A view whose window is not on
// screen yet (a window being built, or shown but not mapped yet) keeps its address and starts only
// once the window is on screen and drawn, so that the window comes first and its request for the
// focus goes out before the browser's start holds the UI thread. A program that shows no page
// never starts the browser or its helper processes. A module that cannot be loaded is logged
// once; the views then refuse every address but the empty page.

// Call it at the start of main, before any thread starts (the application object starts some). It
// sets the environment: pages drawn in software, without GL (unless QT_QUICK_BACKEND names another
// backend), and for a program run as root Chromium's sandbox off, which refuses to run as root.
void UseWebEngineBrowser();

// Whether a view of this process has started the browser.
bool WebEngineStarted();

// Starts the browser ahead of its first page, from delayMs on, while the program waits for its
// user (the lobby's login window): its share context, its module and its engine, each step in a turn
// of the event loop of its own, so that input between them is served. The first page then comes
// without the engine's start. Nothing when the backend is not chosen or the browser has started.
void PrepareWebEngine(int delayMs);
