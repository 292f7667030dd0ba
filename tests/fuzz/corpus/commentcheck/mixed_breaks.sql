X = 'a
/* not */'
-- yes/* lone cr */
	-- tab