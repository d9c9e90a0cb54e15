// Fixed choices and the German extension in a generated application: a SQLite table whose
// columns are a select, radio buttons and check boxes over FldTagValues and a Boolean check
// box, listed ten to a page with the pager that jumps to a page number (TblPagerStyle 1), and
// generated with the German phrases of the lang-de extension. Chromium adds and edits a record
// through the choices, and the stored values are read back from the database.
//
//   node choices_test.mjs path/to/vareru path/to/share/vareru path/to/data
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { chromium, work, env, packageZip, counts, check, tool, serve } from './harness.mjs';

const dir = path.join(work, 'choices');
fs.mkdirSync(dir);
const db = path.join(dir, 'choices.db');
const sql = (q) => spawnSync('sqlite3', [db, q], { encoding: 'utf8' }).stdout.trim();
const rows = Array.from({ length: 30 }, (_, i) => `(${i + 1}, 'Item ${i + 1}', 'S', 'red', 'a', 0)`).join(', ');
spawnSync('sqlite3', [db, `CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL, size VARCHAR(10),
  color VARCHAR(10), tags VARCHAR(40), active BOOLEAN); INSERT INTO item VALUES ${rows};
  CREATE TABLE big (id INTEGER PRIMARY KEY, label VARCHAR(20));
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12345) INSERT INTO big SELECT i, 'Row ' || i FROM n;`]);
const settings = path.join(dir, 'choices.vbs');
fs.writeFileSync(settings, [
  'Set p = CreateObject("vareru.DIZ")', 'p.Load WScript.Arguments(0)', 'Set t = p.db.Tables("item")',
  't.TblPagerStyle = 1 : t.TblRecPerPage = 10',
  'Set f = t.Fields("size") : f.FldHtmlTag = "SELECT" : f.FldTagValues = "S,Small" & vbCrLf & "M,Medium" & vbCrLf & "L,Large"',
  'Set f = t.Fields("color") : f.FldHtmlTag = "RADIO" : f.FldTagValues = "red,Red" & vbCrLf & "blue,Blue"',
  'Set f = t.Fields("tags") : f.FldHtmlTag = "CHECKBOX" : f.FldTagValues = "a,Alpha" & vbCrLf & "b,Beta" & vbCrLf & "c,Gamma"',
  't.Fields("active").FldHtmlTag = "CHECKBOX"',
  'p.Save WScript.Arguments(0)', ''].join('\r\n'));
const project = path.join(dir, 'choices.vpj');
let r = tool(['new', db, '-o', project, '--name', 'Auswahl', '--dest', path.join(dir, 'site'), '--template', packageZip]);
if (r.ok) r = tool(['run', settings, project]);
if (r.ok) r = tool(['generate', project, '--extension', 'lang-de', '--overwrite', 'all', '--template-changed', 'update']);
if (!check('a table with fixed choices is generated in German', r.ok, r.out)) process.exit(1);

const site = await serve(path.join(dir, 'site'));
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, userDataDir: path.join(work, 'profile-choices'),
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage();
  const text = () => page.$eval('main', (m) => m.innerText);

  // The list in German, with the page-number pager.
  await page.goto(`${site.base}item_list.asp`);
  check('the list speaks German', (await text()).includes('Datensätze 1 bis 10 von 30') && await page.$eval('html', (h) => h.lang) === 'de', await text());
  check('the pager offers previous, a page number box and next', (await page.$('nav.pager form.pager-jump input[name=page]')) !== null
        && (await page.$eval('nav.pager', (n) => n.innerText)).includes('von 3'), await page.$eval('main', (m) => m.innerHTML.slice(0, 300)));
  await page.$eval('nav.pager input[name=page]', (e) => { e.value = '3'; });
  await Promise.all([page.waitForNavigation(), page.$eval('form.pager-jump', (f) => f.submit())]);
  check('typing page 3 shows the last ten records', (await text()).includes('Datensätze 21 bis 30 von 30') && (await text()).includes('Item 30'), await text());
  await Promise.all([page.waitForNavigation(), page.click('nav.pager a[rel=prev]')]);
  check('previous goes back to page 2', (await text()).includes('Datensätze 11 bis 20 von 30'), await text());

  // Add through the choices.
  await page.goto(`${site.base}item_add.asp`);
  const options = await page.$$eval('select[name=x_size] option', (o) => o.map((x) => `${x.value}=${x.textContent}`));
  check('the select offers the fixed values with their labels', options.join('|') === '=Bitte wählen|S=Small|M=Medium|L=Large', options.join('|'));
  await page.type('input[name=x_name]', 'Chosen');
  await page.select('select[name=x_size]', 'M');
  await page.click('input[name=x_color][value=blue]');
  await page.click('input[name=x_tags][value=a]');
  await page.click('input[name=x_tags][value=c]');
  await page.click('input[type=checkbox][name=x_active]');
  await Promise.all([page.waitForNavigation(), page.click('main form button[type=submit]')]);
  const stored = sql("SELECT size, color, tags, active FROM item WHERE name='Chosen'");
  check('the chosen values are stored', stored === 'M|blue|a,c|1', `${stored} ${await text()}`);
  check('the German message confirms it', (await text()).includes('Der Datensatz wurde angelegt.'), await text());

  // Edit starts from the stored choices and changes them.
  const id = sql("SELECT id FROM item WHERE name='Chosen'");
  await page.goto(`${site.base}item_edit.asp?k_id=${id}`);
  const state = await page.evaluate(() => ({
    size: document.querySelector('select[name=x_size]').value,
    color: document.querySelector('input[name=x_color]:checked')?.value,
    tags: [...document.querySelectorAll('input[name=x_tags]:checked')].map((e) => e.value).join(','),
    active: document.querySelector('input[type=checkbox][name=x_active]').checked,
  }));
  check('the edit form starts from the stored choices', JSON.stringify(state) === JSON.stringify({ size: 'M', color: 'blue', tags: 'a,c', active: true }), JSON.stringify(state));
  await page.select('select[name=x_size]', 'L');
  await page.click('input[name=x_color][value=red]');
  await page.click('input[name=x_tags][value=a]');
  await page.click('input[type=checkbox][name=x_active]');
  await Promise.all([page.waitForNavigation(), page.click('main form button[type=submit]')]);
  const changed = sql(`SELECT size, color, tags, active FROM item WHERE id=${id}`);
  check('the changed choices are stored (a box unticked, a Boolean turned off)', changed === 'L|red|c|0', changed);

  // The record page shows labels, not codes.
  await page.goto(`${site.base}item_view.asp?k_id=${id}`);
  const shown = await text();
  check('the record page shows the labels of the choices', shown.includes('Large') && shown.includes('Red') && shown.includes('Gamma'), shown);
  // A list counts no further than it pages: over 12,345 rows the first page says "more than".
  await page.goto(`${site.base}big_list.asp`);
  check('a long list counts only as far as it pages', (await text()).includes('Datensätze 1 bis 20 von mehr als 10,000')
        && (await page.$('nav.pager a[rel=next]')) !== null && (await page.$('nav.pager a[href*="page=500"]')) === null, await text());
  await page.goto(`${site.base}big_list.asp?page=600`);
  check('a page far on is reached and counted beyond it', (await text()).includes('Datensätze 11,981 bis 12,000 von mehr als 12,120') && (await text()).includes('Row 12000'), await text());
  await page.goto(`${site.base}big_list.asp?page=618`);
  check('near the end the count is exact again', (await text()).includes('Datensätze 12,341 bis 12,345 von 12,345'), await text());
  check('the server logged no script error', !/vareru-app|script error/i.test(site.log), site.log);
} catch (e) {
  check('the suite ran to its end', false, e.stack);
} finally {
  await browser.close();
  await site.stop();
}

// An extension registered in the user's registry applies without --extension.
{
  const reg = env.VARERU_USER_REGISTRY;
  fs.appendFileSync(reg, '\r\n[HKEY_CURRENT_USER\\Software\\Zoroduv\\1.0\\Extensions]\r\n"lang-de"="lang-de.zip"\r\n');
  const again = path.join(dir, 'again');
  const g = tool(['generate', project, '--dest', again, '--overwrite', 'all', '--template-changed', 'update']);
  const phrases = g.ok ? fs.readFileSync(path.join(again, 'inc', 'lang.asp'), 'utf8') : '';
  check('an extension registered for the user is generated in', g.ok && phrases.includes('Datensätze %1 bis %2 von %3'), g.out);
}
console.log(`${counts.passed} passed, ${counts.failed} failed`);
process.exit(counts.failed ? 1 : 0);
