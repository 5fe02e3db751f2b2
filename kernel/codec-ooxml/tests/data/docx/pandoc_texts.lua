-- Prints, for every DOCX file named in the environment variable DOCX_FILES
-- (one per line), "file NAME" and then the text of each paragraph, table
-- cells entered, as pandoc reads it with tracked changes kept:
--   DOCX_FILES=... pandoc -f markdown -t plain --lua-filter=pandoc_texts.lua /dev/null
-- Note bodies, pictures and mathematics contribute nothing; runs of white
-- space become one space. One pandoc start serves the whole set.
local out = {}

local function inlines_text(list, acc)
  for _, el in ipairs(list) do
    local t = el.t
    if t == 'Str' then acc[#acc + 1] = el.text
    elseif t == 'Space' or t == 'SoftBreak' or t == 'LineBreak' then acc[#acc + 1] = ' '
    elseif t == 'Code' then acc[#acc + 1] = el.text
    elseif t == 'Note' or t == 'Image' or t == 'Math' or t == 'RawInline' then
    elseif el.content then inlines_text(el.content, acc)
    end
  end
end

local function blocks_text(list)
  for _, b in ipairs(list) do
    local t = b.t
    if t == 'Para' or t == 'Plain' or t == 'Header' then
      local acc = {}
      inlines_text(b.content, acc)
      out[#out + 1] = 'p ' .. table.concat(acc)
    elseif t == 'BulletList' or t == 'OrderedList' then
      for _, item in ipairs(b.content) do blocks_text(item) end
    elseif t == 'BlockQuote' or t == 'Div' then blocks_text(b.content)
    elseif t == 'DefinitionList' then
      for _, item in ipairs(b.content) do
        local acc = {}
        inlines_text(item[1], acc)
        out[#out + 1] = 'p ' .. table.concat(acc)
        for _, def in ipairs(item[2]) do blocks_text(def) end
      end
    elseif t == 'Table' then
      local function rows(rs)
        for _, row in ipairs(rs) do
          for _, cell in ipairs(row.cells) do blocks_text(cell.contents) end
        end
      end
      rows(b.head.rows)
      for _, body in ipairs(b.bodies) do rows(body.head); rows(body.body) end
      rows(b.foot.rows)
    end
  end
end

function Pandoc(doc)
  for path in string.gmatch(os.getenv('DOCX_FILES') or '', '[^\n]+') do
    local f = assert(io.open(path, 'rb'))
    local content = f:read('a')
    f:close()
    out[#out + 1] = 'file ' .. path:match('[^/]*$')
    blocks_text(pandoc.read(content, 'docx', {track_changes = 'all-changes'}).blocks)
  end
  local f = assert(io.open(os.getenv('DOCX_TEXTS'), 'w'))
  f:write(table.concat(out, '\n') .. '\n')
  f:close()
  return doc
end
