-- Prints, for every DOCX file named in DOCX_FILES (one per line), "file NAME"
-- and then, in reading order, each note's text ("note TEXT", paragraphs
-- joined by "|") and each comment ("comment ID AUTHOR|DATE|TEXT") as pandoc
-- reads them with tracked changes kept; one pandoc start serves the set:
--   DOCX_FILES=... DOCX_TEXTS=out pandoc -f markdown -t plain --lua-filter=pandoc_stories.lua /dev/null
local out = {}

local function text(list)
  local acc = {}
  local function walk(l)
    for _, el in ipairs(l) do
      if el.t == 'Str' then acc[#acc + 1] = el.text
      elseif el.t == 'Space' or el.t == 'SoftBreak' or el.t == 'LineBreak' then acc[#acc + 1] = ' '
      elseif el.t == 'Note' then
      elseif el.content then walk(el.content) end
    end
  end
  walk(list)
  return table.concat(acc)
end

local function blocks(bs)
  local paras = {}
  for _, b in ipairs(bs) do
    if b.content then paras[#paras + 1] = text(b.content) end
  end
  return table.concat(paras, '|')
end

local function scan(bs)
  for _, b in ipairs(bs) do
    if b.content and (b.t == 'Para' or b.t == 'Plain') then
      pandoc.walk_block(b, {
        Note = function(n) out[#out + 1] = 'note ' .. blocks(n.content) end,
        Span = function(s)
          if s.classes[1] == 'comment-start' then
            out[#out + 1] = 'comment ' .. (s.attributes.id or s.identifier) .. ' ' .. (s.attributes.author or '') .. '|' ..
                            (s.attributes.date or '') .. '|' .. text(s.content)
          end
        end,
      })
    end
  end
end

function Pandoc(doc)
  for path in string.gmatch(os.getenv('DOCX_FILES') or '', '[^\n]+') do
    local f = assert(io.open(path, 'rb'))
    local content = f:read('a')
    f:close()
    out[#out + 1] = 'file ' .. path:match('[^/]*$')
    scan(pandoc.read(content, 'docx', {track_changes = 'all-changes'}).blocks)
  end
  local f = assert(io.open(os.getenv('DOCX_TEXTS'), 'w'))
  f:write(table.concat(out, '\n') .. '\n')
  f:close()
  return doc
end
