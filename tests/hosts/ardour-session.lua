-- Headless Ardour 7: plays notes through VST3 plug-ins on a MIDI track, saves the session, and renders it again
-- from the saved session. Run by scripts/check-hosts with ardour7-lua:
--
--   ardour7-lua ardour-session.lua create OUT PLUGIN [PLUGIN ...]
--   ardour7-lua ardour-session.lua reload OUT
--
-- Each PLUGIN is a VST3 class name, optionally followed by "|TITLE|VALUE" to set one of its parameters
-- (VALUE in the range Ardour shows). "create" plays four notes (key 36, velocity 127, one per beat at 120 BPM)
-- through the plug-ins in order into OUT/create.wav (48 kHz stereo float) and saves the session; "reload"
-- loads that session and renders OUT/reload.wav. OUT is an absolute path, new for each "create". Success is
-- exit code 0 and the line "ARDOUR-SESSION OK"; the caller judges the audio.
--
-- One export per process and no teardown: Ardour crashes otherwise.

local mode, out = arg[1], arg[2]
assert((mode == "create" and arg[3]) or (mode == "reload" and out), "bad arguments")

local RATE, FRAMES, KEY, TICKS_PER_BEAT = 48000, 120000, 36, 1920
local PRESET_ID = "7c2e4a10-3b5d-4f61-8e27-0d9a6b1c4e01"
local FORMAT_ID = "7c2e4a10-3b5d-4f61-8e27-0d9a6b1c4e02"
local session_dir = out .. "/session"

local function write_file(path, text)
  local file = assert(io.open(path, "w"))
  file:write(text)
  file:close()
end

-- Ardour's own WAV preset is 16 bit with dither: a float one in the user's folder keeps the samples exact.
local function install_float_preset()
  local dir = ARDOUR.user_config_directory(-1) .. "/export"
  assert(os.execute(string.format("mkdir -p '%s' '%s'", dir, out)))
  write_file(dir .. "/float.format", string.format([[<?xml version="1.0"?>
<ExportFormatSpecification name="float" id="%s">
  <Encoding id="F_WAV" type="T_Sndfile" extension="wav" name="WAV" has-sample-format="true" channel-limit="256"/>
  <SampleRate rate="SR_Session"/>
  <SRCQuality quality="SRC_SincBest"/>
  <EncodingOptions>
    <Option name="sample-format" value="SF_Float"/>
    <Option name="dithering" value="D_None"/>
  </EncodingOptions>
  <Processing><Normalize enabled="false"/></Processing>
</ExportFormatSpecification>
]], FORMAT_ID))
  write_file(dir .. "/float.preset", string.format([[<?xml version="1.0"?>
<ExportPreset id="%s" name="float">
  <ExportFormat id="%s"/>
  <ExportFilename>
    <Folder relative="true" path="export"/>
    <Field name="label" enabled="false" value=""/>
    <Field name="session" enabled="false"/>
    <Field name="timespan" enabled="true"/>
    <Field name="revision" enabled="false"/>
    <Field name="time" enabled="false" value="0"/>
    <Field name="date" enabled="false" value="0"/>
  </ExportFilename>
</ExportPreset>
]], PRESET_ID, FORMAT_ID))
end

local function set_parameter(insert, title, value)
  local plugin = insert:to_insert():plugin(0)
  local control = 0
  for index = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_is_control(index) then
      if plugin:parameter_label(index) == title then
        assert(ARDOUR.LuaAPI.set_processor_param(insert, control, value), "cannot set " .. title)
        return
      end
      control = control + 1
    end
  end
  error("no parameter titled " .. title)
end

-- "Name" or "Name|Title|Value".
local function append_plugin(track, entry)
  local name, title, value = entry:match("^([^|]+)|([^|]+)|([^|]+)$")
  name = name or entry
  local plugin = ARDOUR.LuaAPI.new_plugin(Session, name, ARDOUR.PluginType.VST3, "")
  assert(not plugin:isnil(), "VST3 plug-in not found or not loadable: " .. name)
  assert(track:add_processor_by_index(plugin, -1, nil, true) == 0, "cannot insert " .. name)
  if title then
    set_parameter(plugin, title, assert(tonumber(value), "not a number: " .. value))
  end
end

-- Lua cannot create or import a MIDI region; bouncing the empty track yields one.
local function add_notes(track)
  local region = track:bounce_range(0, FRAMES, ARDOUR.InterThreadInfo(), ARDOUR.LuaAPI.nil_proc(), false, "notes")
  assert(not region:isnil(), "cannot create a MIDI region")
  track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)
  local model = track:playlist():region_list():table()[1]:to_midiregion():midi_source(0):model()
  local command = model:new_note_diff_command("notes")
  for beat = 0, 3 do
    command:add(ARDOUR.LuaAPI.new_noteptr(0, Temporal.Beats(beat, 0), Temporal.Beats(0, TICKS_PER_BEAT // 2), KEY, 127))
  end
  model:apply_diff_command_as_commit(Session, command)
end

local function export(name)
  sleep(0.3) -- let the engine take up the last edits
  local job = Session:simple_export()
  job:set_name(name)
  job:set_folder(out)
  job:set_range(0, FRAMES)
  assert(job:set_preset(PRESET_ID), "float export preset not found")
  assert(job:run_export(), "export failed: " .. name)
end

install_float_preset()
if mode == "create" then
  assert(create_session(session_dir, "check", RATE), "cannot create the session")
  -- Without strict I/O, so that an effect that takes notes, first on the track, gets outputs of its own.
  local track = Session:new_midi_track(
    ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1), ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2),
    false, ARDOUR.PluginInfo(), nil, nil, 1, "track", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, false, false):front()
  add_notes(track)
  for index = 3, #arg do
    append_plugin(track, arg[index])
  end
  sleep(0.5) -- let the values reach the plug-ins before their state is saved
  assert(Session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
else
  assert(load_session(session_dir, "check"), "cannot load the session")
end
export(mode)
io.write("ARDOUR-SESSION OK\n")
io.flush()
os.exit(0)
