-- Prints, for every DOCX file named in the environment variable DOCX_FILES
-- (one per line), "file NAME" and then the text of each paragraph, table
-- cells entered, as pandoc reads it with tracked changes kept:
--   DOCX_FILES=... pandoc -f markdown -t plain --lua-filter=pandoc_texts.lua /dev/null
-- Note bodies, pictures and mathematics contribute nothing; runs of white
-- space become one space. One pandoc start serves the whole set.
-- With DOCX_VIEW=stories it prints instead, in reading order, each note
-- ("note TEXT", paragraphs joined by "|") and each comment whose range starts
-- in the body ("comment ID AUTHOR|DATE|TEXT").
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

local function text(list)
  local acc = {}
  inlines_text(list, acc)
  return table.concat(acc)
end

local function stories(list)
  for _, b in ipairs(list) do
    if b.t == 'Para' or b.t == 'Plain' then
      pandoc.walk_block(b, {
        Note = function(n)
          local paras = {}
          for _, nb in ipairs(n.content) do
            if nb.content then paras[#paras + 1] = text(nb.content) end
          end
          out[#out + 1] = 'note ' .. table.concat(paras, '|')
        end,
        Span = function(s)
          if s.classes[1] == 'comment-start' then
            out[#out + 1] = 'comment ' .. (s.attributes.id or s.identifier) .. ' ' .. (s.attributes.author or '') ..
                            '|' .. (s.attributes.date or '') .. '|' .. text(s.content)
          end
        end,
      })
    end
  end
end

function Pandoc(doc)
  local view = os.getenv('DOCX_VIEW') == 'stories' and stories or blocks_text
  for path in string.gmatch(os.getenv('DOCX_FILES') or '', '[^\n]+') do
    local f = assert(io.open(path, 'rb'))
    local content = f:read('a')
    f:close()
    out[#out + 1] = 'file ' .. path:match('[^/]*$')
    view(pandoc.read(content, 'docx', {track_changes = 'all-changes'}).blocks)
  end
  local f = assert(io.open(os.getenv('DOCX_TEXTS'), 'w'))
  f:write(table.concat(out, '\n') .. '\n')
  f:close()
  return doc
end
