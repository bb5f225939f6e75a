// The ten script objects the lobby hands to its UI packages, registered in their fixed order.
#pragma once

// Takes the kit's default environment, registers "Quarn.LuaListener", "Quarn.UserRecord",
// "Quarn.Login", "Quarn.Log", "Quarn.Me", "Quarn.Downloader", "Quarn.Speaker", "Quarn.Bank",
// "Quarn.Mall" and "Quarn.Lottery", releases the environment and returns true. Without an
// environment nothing is registered and nothing is reported. UI thread, after XLUE_InitLoader.
bool RegisterScriptObjects();
