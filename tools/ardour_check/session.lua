-- Builds a session for the plug-in check, run by ardour7-lua (Ardour 7.3's headless Lua session tool):
-- the dummy backend, one audio track of TRACK_INPUTS inputs (STRICT_IO=1 for strict I/O), its inputs on the dummy
-- capture ports, REC_SECONDS recorded, the plug-in inserted first on the track, the session saved.
-- Environment: SESS_DIR, SESS_NAME, TRACK_INPUTS (1 or 2), STRICT_IO (0 or 1), REC_SECONDS, PLUGIN_NAME.
local dir = assert(os.getenv("SESS_DIR"), "SESS_DIR")
local name = assert(os.getenv("SESS_NAME"), "SESS_NAME")
local inputs = tonumber(os.getenv("TRACK_INPUTS") or "1")
local strict = (os.getenv("STRICT_IO") or "0") == "1"
local seconds = tonumber(os.getenv("REC_SECONDS") or "5")
local plugin_name = os.getenv("PLUGIN_NAME") or "Orvane Mirelune - Oskevar"

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
backend:set_device_name("Sine Wave")
backend:set_sample_rate(48000)
backend:set_buffer_size(128)
assert(AudioEngine:start(false) == 0, "the dummy backend did not start")
local s = assert(create_session(dir, name, 48000), "create_session failed")

local t = s:new_audio_track(inputs, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order,
                            ARDOUR.TrackMode.Normal, true, true):front()
t:set_strict_io(strict)
t:input():disconnect_all(nil)
for c = 0, inputs - 1 do
  t:input():audio(c):connect("system:capture_" .. (c + 1))
end

-- A take to play back: what the dummy ports give (the check script replaces its samples afterwards).
t:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
s:maybe_enable_record(false)
s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(math.floor(seconds * 1e6))
s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(1000000)
t:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
s:disable_record(false, false)
ARDOUR.LuaAPI.usleep(500000)
assert(t:playlist():region_list():size() == 1, "no take was recorded")

local p = ARDOUR.LuaAPI.new_plugin(s, plugin_name, ARDOUR.PluginType.VST3, "")
assert(not p:isnil(), "VST3 plug-in not found: " .. plugin_name)
assert(t:add_processor_by_index(p, 0, nil, true) == 0, "the plug-in was not inserted")
ARDOUR.LuaAPI.usleep(500000)
local insert = p:to_insert()
print(string.format("%s: track inputs %d, strict I/O %s; plug-in pins %d in / %d out, Ardour feeds %d in / takes %d out",
                    name, t:n_inputs():n_audio(), tostring(t:strict_io()),
                    insert:natural_input_streams():n_audio(), insert:natural_output_streams():n_audio(),
                    insert:input_streams():n_audio(), insert:output_streams():n_audio()))
s:save_state("", false, false, false, false, false)
close_session()
